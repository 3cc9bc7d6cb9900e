#pragma once
// The runner's side of the live inspector: the presentation links that add the engine's
// inspector to a window or screenshot run, with the framework's panel (the Core's services and
// its save blocks) that the engine cannot know. Built only with VELMORA_INSPECTOR.

#include <string>

#include "engine/window/presentation.h"

namespace velmora::engine {
class Inspector;
}

namespace velmora::runner {

class InspectorLinks : public engine::PresentationLinks {
 public:
  /// `inner`: the package links, forwarded to (not owned). `openOn`: the object to open the
  /// inspector on at the first frame ("" leaves it closed until F2).
  InspectorLinks(engine::PresentationLinks& inner, std::string openOn)
      : inner_(inner), openOn_(std::move(openOn)) {}

  void Prepare(engine::Runtime& runtime) override { inner_.Prepare(runtime); }
  void Attach(engine::Runtime& runtime, engine::Presentation& presentation) override;
  void Release(engine::Presentation& presentation) override;
  /// After the run: the line to print when the object to open on never existed ("" when it was
  /// found, or none was asked for).
  std::string MissedObject() const;
  void AttachAudio(engine::AudioOutput& audio) override { inner_.AttachAudio(audio); }
  void ReleaseAudio(engine::AudioOutput& audio) override { inner_.ReleaseAudio(audio); }

 private:
  engine::PresentationLinks& inner_;
  std::string openOn_;
  engine::Inspector* inspector_ = nullptr;
  bool found_ = false;
};

}  // namespace velmora::runner
