#pragma once
// Presentation: the systems that put a runtime on screen -- the 3D render system and the UI system
// after it -- set up on the current GL context, with the debug console's counters (physics bodies).
// What the packages add (touch, the camera brain's lens, the feedback player's bursts and sounds)
// comes through PresentationLinks, so that the window knows no package. Used by the window host,
// the screenshot run and tests.

#include <string>

#include "platform/errors/result.h"

namespace velmora::engine {

class AudioOutput;
class Runtime;
class RenderSystem;
class UiSystem;

struct Presentation {
  RenderSystem* render = nullptr;
  UiSystem* ui = nullptr;
  /// Why a part runs without its graphics (the user interface's renderer), or empty; the host
  /// shows it as a warning and goes on.
  std::string warning;
};

/// The host's wiring on top of the presentation. Every call comes from the main thread; each
/// Release follows its Attach while the GL context (or the sound device) still lives.
class PresentationLinks {
 public:
  virtual ~PresentationLinks() = default;
  /// Before the render and UI systems are added (systems the frame needs first, such as input).
  virtual void Prepare(Runtime& runtime) { (void)runtime; }
  /// After the render and UI systems started.
  virtual void Attach(Runtime& runtime, Presentation& presentation) {
    (void)runtime;
    (void)presentation;
  }
  virtual void Release(Presentation& presentation) { (void)presentation; }
  /// After the sound device opened, and before it closes.
  virtual void AttachAudio(AudioOutput& audio) { (void)audio; }
  virtual void ReleaseAudio(AudioOutput& audio) { (void)audio; }
};

/// Adds the systems to `runtime` (the GL context must be current), then lets `links` (may be null)
/// attach. A failure when the renderer cannot start.
[[nodiscard]] platform::Result<void> AttachPresentation(Runtime& runtime, bool offscreen,
                                                        Presentation& out,
                                                        PresentationLinks* links);
/// Lets `links` release, then frees the systems' GL objects; call before the GL context goes away
/// (the systems stay, idle).
void ReleasePresentation(Presentation& presentation, PresentationLinks* links);

}  // namespace velmora::engine
