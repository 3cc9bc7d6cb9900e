/*
 * Makes the types that game content can name known to a registry. The engine and package
 * registrations run first, then the summon styles, and last the game's own data, enumerations and
 * components in one assembly. Each type that is registered supplies its own field and method names
 * through its static Reflect, so this code decides only which types exist and under which name.
 * The order runs from the types that are built upon to those that build on them.
 */
#include "game/register_game_types.h"

#include "engine/packages/animator/animator.h"
#include "engine/packages/auto_rotator/auto_rotator.h"
#include "engine/packages/cameras/camera_brain.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/haptics/haptics.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/navigation/register_navigation_types.h"
#include "engine/packages/squash_stretch/squash_and_stretch.h"
#include "engine/packages/time_scale/time_scale_manager.h"
#include "engine/packages/vision_cone/vision_cone.h"
#include "engine/physics/register_physics_types.h"
#include "engine/register_types.h"
#include "engine/render/register_render_types.h"
#include "engine/ui/register_ui_types.h"
#include "game/aim_assist_look.h"
#include "game/bumper.h"
#include "game/cam_bounds_finder.h"
#include "game/chapter_soundtrack.h"
#include "game/combo_popup.h"
#include "game/combo_view.h"
#include "game/double_tap_detector.h"
#include "game/enemy.h"
#include "game/feedback_on_enable.h"
#include "game/gameloop.h"
#include "game/haptic_toggle.h"
#include "game/hide_at_victory.h"
#include "game/hit_pips.h"
#include "game/non_physics_character.h"
#include "game/level_chapters.h"
#include "game/scene_resetter.h"
#include "game/simple_slicer.h"
#include "game/slice_catcher.h"
#include "game/slice_impact_data.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "game/sliced_object.h"
#include "game/slicer.h"
#include "game/sound_toggle.h"
#include "game/switch_picture.h"
#include "game/speed_indicator.h"
#include "game/ui_click_sound.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

// The strings are the keys under which content gives these values, and the member pointers say
// where each value goes. Renaming a member is harmless, but renaming a key cuts off content that
// still uses the old one.
void SliceImpactData::Reflect(platform::TypeBuilder<SliceImpactData>& t) {
  t.Field("sliceForce", &SliceImpactData::sliceForce)
      .Field("sliceUpwardModifier", &SliceImpactData::sliceUpwardModifier)
      .Field("radius", &SliceImpactData::radius)
      .Field("maxTorque", &SliceImpactData::maxTorque);
}

void RegisterGameTypes(platform::TypeRegistry& registry) {
  // These come before the game's own types because the game's components derive from engine ones:
  // SceneResetter, for example, names engine::Behaviour as its base when it is reflected.
  engine::RegisterEngineTypes(registry);
  engine::RegisterPhysicsTypes(registry);
  engine::RegisterRenderTypes(registry);
  engine::RegisterUiTypes(registry);
  engine::RegisterJoystickTypes(registry);
  engine::RegisterFeedbackTypes(registry);
  engine::RegisterAutoRotatorTypes(registry);
  engine::RegisterCameraTypes(registry);
  engine::RegisterHapticsTypes(registry);
  engine::RegisterTimeScaleTypes(registry);
  engine::RegisterAnimatorTypes(registry);
  engine::RegisterSquashStretchTypes(registry);
  engine::RegisterVisionConeTypes(registry);
  engine::RegisterNavigationTypes(registry);
  // The styles have an assembly of their own, so the kept settings can use them without the
  // gameplay types. Here they must come before NonPhysicsCharacter, which has a summon style.
  RegisterSummonStyle(registry);

  auto game = registry.BeginAssembly("velmora.game");
  // On a repeated call only the block below is skipped. The registrations above run again, so each
  // of them has to tolerate repetition by itself.
  if (!game) return;
  game->Type<SliceImpactData>("SliceImpactData");
  // Content spells the throw mode with these names, so they stay fixed even if the enumerators
  // change.
  game->Enum<ThrowMode>("ThrowMode")
      .Member("RotationForward", ThrowMode::RotationForward)
      .Member("JoystickDir", ThrowMode::JoystickDir);
  // A component that content declares needs a line in this block, and its name here must match the
  // one content uses.
  game->Type<ComboTextObject>("ComboTextObject");
  game->Type<Sliceable>("Sliceable");
  game->Type<SlicedObject>("SlicedObject");
  game->Type<SimpleSlicer>("SimpleSlicer");
  game->Type<Slicer>("Slicer");
  game->Type<Bumper>("Bumper");
  game->Type<SliceThrower>("SliceThrower");
  game->Type<SliceCatcher>("SliceCatcher");
  game->Type<NonPhysicsCharacter>("NonPhysicsCharacter");
  game->Type<ComboView>("ComboView");
  game->Type<Gameloop>("Gameloop");
  game->Type<Enemy>("Enemy");
  game->Type<CamBoundsFinder>("CamBoundsFinder");
  game->Type<SpeedIndicator>("SpeedIndicator");
  game->Type<SwitchPicture>("SwitchPicture");
  game->Type<HapticToggle>("HapticToggle");
  game->Type<SceneResetter>("SceneResetter");
  game->Type<Chapter>("Chapter");
  game->Type<LevelChapters>("LevelChapters");
  game->Type<DoubleTapDetector>("DoubleTapDetector");
  game->Type<SoundToggle>("SoundToggle");
  game->Type<HideAtVictory>("HideAtVictory");
  game->Type<HitPips>("HitPips");
  game->Type<AimAssistLook>("AimAssistLook");
  game->Type<FeedbackOnEnable>("FeedbackOnEnable");
  game->Type<UiClickSound>("UiClickSound");
  game->Type<ChapterSoundtrack>("ChapterSoundtrack");
  game->Type<ComboPopup>("ComboPopup");
}

}  // namespace velmora::game
