#pragma once
// The sample scene: a small arena with every kind of thing the game shows -- floor, player, a
// flying blade with its trail, targets, a target cut in two (with its cut faces), an enemy,
// bumpers, an aiming line, sparks -- under a canvas with the combo text, a text with a link, a
// gauge, a button, a toggle and the fixed joystick. It is the manual test bench of the renderer
// and the UI (velmora_render_sample), and what the screenshot tests look at.
//
// Built in code into the runtime's active scene. Register its types (RegisterSampleTypes) first.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::engine {

class Runtime;
class GameObject;

struct SampleScene {
  GameObject* player = nullptr;
  GameObject* blade = nullptr;
  GameObject* target = nullptr;    // the first whole target
  GameObject* cutUpper = nullptr;  // the cut target's two halves
  GameObject* cutLower = nullptr;
  GameObject* enemy = nullptr;
  GameObject* bumper = nullptr;
  GameObject* comboText = nullptr;
  GameObject* linkText = nullptr;
  GameObject* button = nullptr;
  GameObject* joystick = nullptr;
};

// The render, joystick and UI types, in the order the game registers them.
void RegisterSampleTypes(platform::TypeRegistry& registry);
SampleScene BuildSampleScene(Runtime& runtime);

}  // namespace velmora::engine
