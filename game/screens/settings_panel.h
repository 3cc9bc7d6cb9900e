#pragma once
// SettingsPanel: the player's settings on screen: sound on/off and its volume, the music's own
// switch and volume (under the sound's), haptics, aim
// assist (only in a level that offers it), the controls (the gesture that calls the blade back:
// a button that steps through the styles, with a line saying how it is played), and resetting
// the progress, which asks first. Every
// control writes through GameSettings / GameProgress, and the panel shows their values whenever
// it opens or they change. Without a running framework the controls do nothing.

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/object.h"
#include "game/progress/summon_style.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class Text;
class Toggle;
class UiImage;
}  // namespace velmora::engine

namespace velmora::game {

class SettingsPanel : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> panel;
  engine::Handle<engine::Toggle> soundToggle;
  engine::Handle<engine::Toggle> hapticsToggle;
  engine::Handle<engine::Toggle> aimAssistToggle;
  engine::Handle<engine::GameObject> aimAssistRow;  ///< hidden where the level has no aim assist
  engine::Handle<engine::UiImage> volumeFill;       ///< filled to the volume
  engine::Handle<engine::Text> volumeText;
  engine::Handle<engine::Toggle> musicToggle;
  engine::Handle<engine::UiImage> musicVolumeFill;  ///< filled to the music's volume
  engine::Handle<engine::Text> musicVolumeText;
  engine::Handle<engine::Text> summonStyleText;     ///< the call gesture's name, on its button
  engine::Handle<engine::Text> summonStyleHint;     ///< how that gesture is played
  engine::Handle<engine::GameObject> confirmPanel;  ///< "reset progress?"
  engine::Handle<engine::Text> resetText;           ///< says when the progress was reset
  float volumeStep = 0.1f;
  /// A volume bar's fill and value while its sound is off (the bar keeps the level it returns
  /// to; the music's is off also while all sound is); while it is on, the colours the content
  /// gave them.
  engine::Color mutedColor{1, 1, 1, 0.3f};

  void Open();
  void Close();
  bool isOpen() const;

  void VolumeUp();
  void VolumeDown();
  void MusicVolumeUp();
  void MusicVolumeDown();
  /// The next call gesture (after the last, the first again).
  void NextSummonStyle();
  void AskReset();
  void ConfirmReset();
  void CancelReset();

  /// Whether the level being played has an aim-assist switch of its own.
  static bool LevelOffersAimAssist();
  /// What the Controls row shows for a style: its name and one line on how to play it.
  static const char* SummonStyleName(SummonStyle style);
  static const char* SummonStyleHint(SummonStyle style);

  static void Reflect(platform::TypeBuilder<SettingsPanel>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Refresh();
  void Subscribe();

  bool subscribed_ = false;
  void ShowVolume(engine::UiImage* fill, engine::Text* text, float volume, bool on, bool music);

  engine::Color fillColor_{1, 1, 1, 1};
  engine::Color valueColor_{1, 1, 1, 1};
  engine::Color musicFillColor_{1, 1, 1, 1};
  engine::Color musicValueColor_{1, 1, 1, 1};
};

}  // namespace velmora::game
