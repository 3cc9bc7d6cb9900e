#pragma once
// PackageLinks: the packages' side of putting a runtime on screen, for the window host and the
// screenshot run (presentation.h): the touch layer before anything else, the camera brain's field
// of view on the rendered view, the feedback player's particle bursts on the render system and its
// sounds and the soundtrack's loops on the sound device (or the offline mix), at the sound
// switch's volumes. Engine targets stay free of packages; programs pass this.

#include "engine/window/presentation.h"
#include "platform/event/handler_id.h"

namespace velmora::engine {

class PackageLinks : public PresentationLinks {
 public:
  ~PackageLinks() override;

  void Prepare(Runtime& runtime) override;
  void Attach(Runtime& runtime, Presentation& presentation) override;
  void Release(Presentation& presentation) override;
  void AttachAudio(AudioOutput& audio) override;
  void ReleaseAudio(AudioOutput& audio) override;

 private:
  bool feedbackHooked_ = false;
  platform::HandlerId particlesHandler_{};
  platform::HandlerId stopHandler_{};
  AudioOutput* audio_ = nullptr;
  platform::HandlerId soundHandler_{};
  platform::HandlerId soundStopHandler_{};
  platform::HandlerId switchHandler_{};
  platform::HandlerId soundtrackHandler_{};
};

}  // namespace velmora::engine
