/*
 * Holds the latest music and ambience request and raises an event without arguments when a
 * different one replaces it.
 */
#include "engine/packages/feedback/soundtrack.h"

namespace velmora::engine {

platform::Event<> Soundtrack::OnChanged;
SoundtrackRequest Soundtrack::current_{.music = "", .ambience = ""};

void Soundtrack::Play(const SoundtrackRequest& request) {
  if (request.music == current_.music && request.musicVolume == current_.musicVolume &&
      request.ambience == current_.ambience && request.ambienceVolume == current_.ambienceVolume)
    return;
  // Stored before the raise, because handlers read Current().
  current_ = request;
  OnChanged.Raise();
}

}  // namespace velmora::engine
