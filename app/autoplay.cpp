#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/layers.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/touch/touch.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "game/bumper.h"
#include "game/combat/player_health.h"
#include "game/enemy.h"
#include "game/gameloop.h"
#include "game/loader/user_consent_popup.h"
#include "game/non_physics_character.h"
#include "game/screens/defeat_screen.h"
#include "game/screens/game_menu.h"
#include "game/screens/level_session.h"
#include "game/progress/level_goals.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "game/slicer.h"

namespace velmora::app {

namespace {

using engine::Vector3;

constexpr int kStickFinger = 7;  // the finger on the joystick
constexpr int kTapFinger = 8;    // a finger on the open screen

// The bot plans in world space; these are the only places where a plan becomes pixels, so that
// what it does is the same on every screen.

// Where a finger on `stick` points the character along the flat world direction `dir`, at
// `deflection` (0..1) of the stick's radius. The stick's x is the world's x, its y the world's z.
glm::vec2 StickPixels(const engine::FixedJoystick& stick, Vector3 dir, float deflection) {
  return stick.CenterPixels() + glm::vec2(dir.x, -dir.z) * stick.RadiusPixels() * deflection;
}

// A point of the open screen for gestures that are not on a control: below the HUD's top band,
// above the stick's capture area (a finger there would take the stick instead), whatever the
// screen's size or shape.
glm::vec2 OpenScreen(const engine::FixedJoystick* stick) {
  const float top = stick ? stick->captureMin.y : 0.45f;
  const float y = std::min(0.35f, top - 0.1f);
  return {0.28f * static_cast<float>(engine::Screen::width()),
          y * static_cast<float>(engine::Screen::height())};
}

// A deflection that turns the character without moving it: past the stick's own dead zone, short
// of the character's movement dead zone.
float AimDeflection(const engine::FixedJoystick& stick, const game::NonPhysicsCharacter& who) {
  return 0.5f * (stick.deadZone + who.movementDeadzone);
}


Vector3 Flat(Vector3 v) {
  return {v.x, 0, v.z};
}

// One step of a gesture: wait some frames, or until a condition holds (at most `maxFrames`),
// then act.
struct Step {
  int frames = 0;
  std::function<bool()> until;
  int maxFrames = 0;
  std::function<void()> act;
};

class AutoplayBot final : public engine::System {
 public:
  explicit AutoplayBot(AutoplayOptions options) : options_(options), noise_(options.noiseSeed) {}

  int exitCode() const { return exitCode_; }
  const std::vector<AutoplayAttempt>& attempts() const { return attempts_; }

  void BeginFrame(engine::Runtime& runtime) override {
    if (done_) return;
    const int scene = runtime.activeScene().buildIndex();
    if (scene != scene_) EnterScene(scene);
    if (Find(loop_) && StopForPicture(engine::Time::time() - sceneStart_)) return;
    if (Run()) return;  // a gesture is under way

    if (auto* popup = Find(popup_)) {
      HandlePopup(*popup);
      return;
    }
    if (auto* menu = Find(menu_); menu && menu->isOpen()) {
      // The menu over the first level: PLAY, as a player would.
      if (engine::GameObject* play = engine::GameObject::Find("Play Button")) {
        Tap(Centre(*play->GetComponent<engine::RectTransform>()));
        Wait(5);
      }
      return;
    }
    game::Gameloop* loop = Find(loop_);
    if (!loop) {
      // Unscaled: a level held by its menu keeps game time still.
      if (engine::Time::unscaledTime() - sceneStartReal_ > 60)
        Finish(1, "autoplay: no level started");
      return;
    }
    if (loop != level_.Get()) EnterScene(scene);  // the same level again, fresh
    if (!consentReported_) {
      std::printf("consent: not needed\n");
      consentReported_ = true;
    }
    bestCombo_ = std::max(bestCombo_, loop->currentCombo());
    const double elapsed = engine::Time::time() - sceneStart_;
    if (loop->lost()) {
      Defeat(elapsed);
      return;
    }
    if (game::Gameloop::GameEnded) {
      Victory(*loop);
      return;
    }
    if (elapsed > options_.levelTimeLimit) {
      std::printf("level %d: not won after %.1f s\n", scene_, elapsed);
      NoteAttempt(false, elapsed);
      Finish(options_.oneAttempt ? 0 : 1, {});
      return;
    }
    Play(*loop);
  }

 private:
  // True once the moment asked for has come (the run then ends).
  bool StopForPicture(double elapsed) {
    using StopAt = AutoplayOptions::StopAt;
    if (options_.stopAt == StopAt::None) return false;
    if (firstCutAt_ < 0 && Cuts() > 0) firstCutAt_ = elapsed;
    const game::Gameloop* loop = Find(loop_);
    if (victoryAt_ < 0 && loop && loop->won()) victoryAt_ = elapsed;
    const bool due =
        (options_.stopAt == StopAt::Start && elapsed >= 1.0) ||
        (options_.stopAt == StopAt::Cut && firstCutAt_ >= 0 && elapsed >= firstCutAt_ + 0.3) ||
        (options_.stopAt == StopAt::Victory && victoryAt_ >= 0 && elapsed >= victoryAt_ + 1.5);
    if (due) Finish(0, {});
    // Waiting for the victory picture: no next-level press.
    return due || (options_.stopAt == StopAt::Victory && victoryAt_ >= 0);
  }

  // ---- Bookkeeping ----
  void EnterScene(int scene) {
    scene_ = scene;
    level_ = engine::FindObjectOfType<game::Gameloop>();
    sceneStart_ = engine::Time::time();
    sceneStartReal_ = engine::Time::unscaledTime();
    bestCombo_ = 0;
    reported_ = false;
    firstCutAt_ = victoryAt_ = -1;
    throws_ = 0;
    reacting_ = false;
    heartsAtStart_ = -1;
    stuckWalks_ = 0;
    lastWalkDistance_ = -1;
    steps_.clear();
    stickDown_ = false;
    engine::Touch::ReleaseAll();
    sliceables_.clear();
    for (game::Sliceable* s : engine::FindObjectsOfType<game::Sliceable>())
      sliceables_.emplace_back(s);
    loop_ = {};
    menu_ = {};
    popup_ = {};
    character_ = {};
    blade_ = {};
    stick_ = {};
    bumpers_.reset();
  }

  // The bot asks for the same few objects every frame; searching the scene for each (a cast per
  // component) cost more than the game it plays. A found object is kept until it dies; one not
  // found is looked for again a few times a second, as it may come later in the scene.
  template <class T>
  struct Sought {
    engine::Handle<T> object;
    int lookAgainIn = 0;
  };
  template <class T>
  T* Find(Sought<T>& found) {
    if (T* object = found.object.Get()) return object;
    if (found.lookAgainIn-- > 0) return nullptr;
    found.object = engine::FindObjectOfType<T>();
    found.lookAgainIn = found.object ? 0 : 10;
    return found.object.Get();
  }
  // Bumpers stand still for a whole level: gathered once per scene.
  std::vector<game::Bumper*> Bumpers() {
    if (!bumpers_) {
      bumpers_.emplace();
      for (game::Bumper* b : engine::FindObjectsOfType<game::Bumper>()) bumpers_->emplace_back(b);
    }
    std::vector<game::Bumper*> out;
    for (const auto& b : *bumpers_)
      if (b) out.push_back(b.Get());
    return out;
  }

  int Cuts() const {
    int n = 0;
    for (const auto& s : sliceables_) n += !s || s->isSliced();
    return n;
  }

  void Finish(int code, const std::string& line) {
    if (!line.empty()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    exitCode_ = code;
    done_ = true;
    engine::Touch::ReleaseAll();
    engine::Application::Quit();
  }

  // ---- Gestures ----
  bool Run() {
    while (!steps_.empty()) {
      Step& s = steps_.front();
      if (s.frames > 0) {
        --s.frames;
        return true;
      }
      if (s.until && !s.until() && s.maxFrames-- > 0) return true;
      if (s.act) s.act();
      steps_.pop_front();
    }
    return false;
  }
  void Then(std::function<void()> act, int frames = 0) {
    steps_.push_back({frames, {}, 0, std::move(act)});
  }
  void Wait(int frames) { steps_.push_back({frames, {}, 0, {}}); }
  void WaitUntil(std::function<bool()> until, float maxSeconds) {
    steps_.push_back({0, std::move(until), static_cast<int>(maxSeconds * 60), {}});
  }
  void Down(int finger, glm::vec2 at) {
    Then([=] { engine::Touch::InjectDown(finger, at); });
  }
  void Move(int finger, glm::vec2 at) {
    Then([=] { engine::Touch::InjectMove(finger, at); });
  }
  void Up(int finger) {
    Then([=] { engine::Touch::InjectUp(finger); });
  }
  void Tap(glm::vec2 at) {
    Down(kTapFinger, at);
    Wait(2);
    Up(kTapFinger);
    Wait(2);
  }
  static glm::vec2 Centre(const engine::Component& element) {
    const auto* rect = element.GetComponent<engine::RectTransform>();
    return rect ? rect->ScreenRect().center() : OpenScreen(nullptr);
  }

  // ---- The loader ----
  void HandlePopup(game::UserConsentPopup& popup) {
    if (!consentReported_) {
      std::printf("consent: asked\n");
      consentReported_ = true;
    }
    if (!popup.acceptToggle->isOn) {
      Tap(Centre(*popup.acceptToggle));
    } else if (popup.continueButton->IsInteractable()) {
      Tap(Centre(*popup.continueButton));
      Wait(10);
    }
  }

  // ---- A level ----
  int Hearts() {
    const auto* health = engine::FindObjectOfType<game::PlayerHealth>();
    return health ? health->currentHealth : 0;
  }

  void NoteAttempt(bool won, double elapsed) {
    const auto* session = engine::FindObjectOfType<game::LevelSession>();
    attempts_.push_back({.level = scene_,
                         .won = won,
                         .seconds = elapsed,
                         .throws = session ? session->throws() : throws_,
                         .heartsLost = heartsAtStart_ < 0 ? 0 : heartsAtStart_ - Hearts()});
  }

  void Victory(game::Gameloop& loop) {
    if (!reported_) {
      reported_ = true;
      const double elapsed = engine::Time::time() - sceneStart_;
      NoteAttempt(true, elapsed);
      if (won_.insert(scene_).second) {
        std::printf("level %d: won in %.1f s game time, %d cuts, best combo %d%s\n", scene_, elapsed,
                    Cuts(), bestCombo_, Record().c_str());
      }
      std::fflush(stdout);
      engine::Touch::ReleaseAll();
      const int won = static_cast<int>(won_.size());
      if (won >= engine::SceneManager::sceneCountInBuildSettings() - 1 || options_.oneAttempt ||
          (options_.levels > 0 && won >= options_.levels)) {
        Finish(0, {});
        return;
      }
    }
    if (loop.nextLevelButton && loop.nextLevelButton->gameObject().activeInHierarchy()) {
      Tap(Centre(*loop.nextLevelButton));
      Wait(30);
    }
  }

  // ", N/3 stars, first clear" (or "beat best", "best kept") from the record of this win.
  static std::string Record() {
    const auto* session = engine::FindObjectOfType<game::LevelSession>();
    if (!session || !session->run()) return {};
    std::string text = ", " + std::to_string(session->run()->stars) + "/3 stars";
    if (const auto& r = session->result())
      text += r->firstWin ? ", first clear" : r->BeatBest() ? ", beat best" : ", best kept";
    return text;
  }

  // A lost level: say so once, then TRY AGAIN when the screen offers it.
  void Defeat(double elapsed) {
    if (!reported_) {
      reported_ = true;
      std::printf("level %d: lost after %.1f s, retrying\n", scene_, elapsed);
      std::fflush(stdout);
      NoteAttempt(false, elapsed);
      engine::Touch::ReleaseAll();
      stickDown_ = false;
      ++losses_;
      if (options_.oneAttempt) {
        Finish(0, {});
        return;
      }
      if (losses_ > kMaxLosses) {
        Finish(1, "autoplay: lost too often");
        return;
      }
    }
    if (engine::GameObject* retry = engine::GameObject::Find("Try Again Button");
        retry && retry->activeInHierarchy()) {
      Tap(Centre(*retry->GetComponent<engine::RectTransform>()));
      Wait(30);
    }
  }

  void Play(game::Gameloop& loop) {
    auto* character = Find(character_);
    auto* blade = Find(blade_);
    auto* stick = Find(stick_);
    if (!character || !blade || !stick) return;
    if (heartsAtStart_ < 0) heartsAtStart_ = Hearts();
    // A slow player: every decision it acts on waits a moment first (and sees the state after it).
    if (options_.reactionSeconds > 0 && !reacting_) {
      reacting_ = true;
      Wait(static_cast<int>(options_.reactionSeconds * 60 + 0.5));
      return;
    }
    reacting_ = false;
    engine::Handle<game::NonPhysicsCharacter> who(character);
    engine::Handle<game::Slicer> what(blade);
    if (character->IsHoldingSlicer()) {
      stuckWalks_ = 0;
      lastWalkDistance_ = -1;
      Throw(loop, *character, *stick);
      return;
    }
    if (!blade->launched() || blade->returning) return;  // an enemy holds it, or it flies back
    const Vector3 toBlade = Flat(blade->transform().position() - character->transform().position());
    const bool slow = !blade->IsGoingTooFastToSummon();
    const float distance = glm::length(toBlade);
    // Walking over the blade is quicker than a summon when it lies near on an open floor; cut
    // pieces in the way (or a walk that made no headway) would hold the character up for good.
    const bool walkable = stuckWalks_ < 2 && WalkClear(character->transform().position(),
                                                       blade->transform().position());
    if (walkable && (distance < 3.5f || (!slow && glm::length(blade->body().velocity()) < 2.0f))) {
      if (lastWalkDistance_ >= 0 && lastWalkDistance_ - distance < 0.15f) ++stuckWalks_;
      lastWalkDistance_ = distance;
      // Near (or creeping along): walk over it. A finger lifted with the blade in hand throws,
      // so after a catch the finger stays down and the same press goes on into the charge.
      const glm::vec2 c = stick->CenterPixels();
      const Vector3 d = engine::Normalized(toBlade);
      if (!stickDown_) {
        Down(kStickFinger, c);
        Then([this] { stickDown_ = true; });
        Wait(1);
      }
      Move(kStickFinger, StickPixels(*stick, d, 1));
      WaitUntil([who] { return !who || who->IsHoldingSlicer(); }, 0.4f);
      Then([this, who, c] {
        if (who && who->IsHoldingSlicer()) {
          engine::Touch::InjectMove(kStickFinger, c);  // stop walking; keep the press
        } else {
          engine::Touch::InjectUp(kStickFinger);
          stickDown_ = false;
        }
      });
      Wait(1);
      return;
    }
    lastWalkDistance_ = -1;
    if (!slow) return;
    Summon(character->summonStyle, OpenScreen(stick), who, what);
  }

  void Summon(game::SummonStyle style, glm::vec2 open,
              engine::Handle<game::NonPhysicsCharacter> who, engine::Handle<game::Slicer> blade) {
    auto returning = [blade] { return !blade || blade->returning; };
    switch (style) {
      case game::SummonStyle::Hold:
        Down(kTapFinger, open);
        WaitUntil(returning, 3);
        Up(kTapFinger);
        break;
      case game::SummonStyle::TapAndHold:
        Tap(open);
        Down(kTapFinger, open);
        WaitUntil(returning, 1);
        Up(kTapFinger);
        break;
      case game::SummonStyle::TapOrHold:
        Tap(open);
        Down(kTapFinger, open);
        Wait(2);
        Up(kTapFinger);
        break;
      case game::SummonStyle::Release:
        Tap(open);
        break;
      case game::SummonStyle::DoubleTap:
        Tap(open);
        Tap(open);
        break;
    }
    // Let the blade come home (or give up on this try).
    WaitUntil([who] { return !who || who->IsHoldingSlicer(); }, 4);
    Wait(20);  // the taps of a summon must not be mistaken for the next gesture's
  }

  // Whether the straight path from `from` to `to` is open for the blade: cuttable one-hit targets
  // on the way are fine, catchers and solid things are not. `goal` is what we aim at.
  static bool Clear(Vector3 from, Vector3 to, const game::Sliceable* goal) {
    // The blade is no ray: its edges must pass too.
    const Vector3 side = engine::Normalized(glm::cross(Flat(to - from), Vector3(0, 1, 0))) * 0.4f;
    if (!std::isfinite(side.x)) return ClearRay(from, to, goal);
    return ClearRay(from, to, goal) && ClearRay(from + side, to + side, goal) &&
           ClearRay(from - side, to - side, goal);
  }
  static bool ClearRay(Vector3 from, Vector3 to, const game::Sliceable* goal) {
    const Vector3 d = to - from;
    const float length = glm::length(d);
    if (length < 1e-3f) return true;
    const uint32_t ignore = Mask({"Pieces", "Bounds", "Floor", "Character", "Blade"});
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(
             from, d, length, ~ignore, engine::QueryTriggerInteraction::Collide)) {
      engine::GameObject& go = hit.collider->gameObject();
      if (go.GetComponent<game::SliceCatcher>()) return false;
      auto* s = go.GetComponentInParent<game::Sliceable>();
      if (s == goal) return true;
      if (s && !s->isSliced() && s->hits <= 1) continue;  // cut on the way
      if (hit.collider->isTrigger()) continue;
      return false;
    }
    return true;
  }
  // Whether the character can walk straight to `to`: nothing solid (a wall, a target, a pile of
  // pieces) at knee or chest height on the way, a capsule's width apart.
  static bool WalkClear(Vector3 from, Vector3 to) {
    const Vector3 d = Flat(to - from);
    const float length = glm::length(d) - 0.6f;  // the blade itself is taken on contact
    if (length <= 0) return true;
    const Vector3 dir = d / glm::length(d);
    const Vector3 side = glm::cross(dir, Vector3(0, 1, 0)) * 0.45f;
    const uint32_t ignore = Mask({"Bounds", "Floor", "Character", "Blade"});
    for (const float h : {0.25f, 1.0f})
      for (const Vector3 o : {Vector3(0.0f), side, -side}) {
        const Vector3 start = Vector3(from.x, h, from.z) + o;
        if (engine::Physics::Raycast(start, dir, length, ~ignore,
                                     engine::QueryTriggerInteraction::Ignore))
          return false;
      }
    return true;
  }
  static uint32_t Mask(std::initializer_list<const char*> names) {
    uint32_t m = 0;
    for (const char* n : names) {
      const int layer = engine::LayerMask::NameToLayer(n);
      if (layer >= 0) m |= 1u << layer;
    }
    return m;
  }

  // A direction for a throw at `goal`: straight when the way is open, else off a bumper (the
  // bounce's aim assist bends the rest), else straight anyway.
  Vector3 Plan(const Vector3 from, const game::Sliceable& goal, bool& banked) {
    const Vector3 t =
        goal.transform().position() + Vector3(0, 1, 0) * (1.0f - goal.transform().position().y);
    banked = false;
    if (Clear(from, t, &goal)) return engine::Normalized(Flat(t - from));
    float best = 1e9f;
    Vector3 bestDir(0.0f);
    for (game::Bumper* bumper : Bumpers()) {
      const engine::Transform& b = bumper->transform();
      Vector3 n = Flat(b.forward());
      n = engine::Normalized(n);
      if (glm::dot(n, from - b.position()) < 0) n = -n;  // the face we see
      const Vector3 face = b.position() + n * (b.lossyScale().z * 0.5f);
      const float dist = glm::dot(t - face, n);
      if (dist <= 0) continue;  // the target is behind this bumper
      const Vector3 mirrored = t - 2.0f * dist * n;
      const Vector3 dir = engine::Normalized(Flat(mirrored - from));
      // Where the throw meets the bumper's face plane.
      const float along = glm::dot(face - from, n) / glm::dot(dir, n);
      if (along <= 0) continue;
      const Vector3 hit = from + dir * along;
      const Vector3 local = b.InverseTransformPoint(hit);
      if (std::abs(local.x) > 0.45f) continue;  // misses the bumper
      if (!Clear(from, hit - dir * 0.6f, nullptr) || !Clear(hit + n * 0.6f, t, &goal)) continue;
      const float total = along + glm::distance(hit, t);
      if (total < best) {
        best = total;
        bestDir = dir;
      }
    }
    if (best < 1e9f) {
      banked = true;
      return bestDir;
    }
    return engine::Normalized(Flat(t - from));
  }

  // The best throw from `from`: the goal, its direction, and a score (metres, plus 20 for a bank
  // shot and 60 when no way is open at all).
  struct Shot {
    const game::Sliceable* goal = nullptr;
    Vector3 dir{0, 0, 1};
    bool banked = false;
    float score = 1e9f;
  };
  Shot BestShot(game::Gameloop& loop, Vector3 from) {
    Shot best;
    for (const auto& h : loop.targets()) {
      const game::Sliceable* s = h.Get();
      if (!s || s->isSliced()) continue;
      bool b = false;
      const Vector3 d = Plan(from, *s, b);
      const bool open =
          !b &&
          Clear(from, s->transform().position() + Vector3(0, 1 - s->transform().position().y, 0),
                s);
      const float dist = glm::distance(Flat(s->transform().position()), Flat(from));
      const float score = dist + (open ? 0 : b ? 20 : 60);
      if (score < best.score) best = {s, d, b, score};
    }
    return best;
  }

  // A nearby place to stand from which some target can be reached (open or banked), or none:
  // a grid around the character, each place on the floor, free, and a straight walk away.
  std::optional<Vector3> BetterSpot(game::Gameloop& loop, Vector3 feet) {
    const uint32_t floor = Mask({"Floor"});
    const uint32_t ignore = Mask({"Bounds", "Floor", "Character", "Blade"});
    float best = 1e9f;
    std::optional<Vector3> spot;
    // Keeps `p` when it is on the floor, free, a straight walk away and has the best shot so far.
    auto consider = [&](const Vector3& p, float maxWalk) {
      const float walk = glm::length(Flat(p - feet));
      if (walk < 1.0f || walk > maxWalk) return;
      if (!engine::Physics::Raycast(p + Vector3(0, 2, 0), Vector3(0, -1, 0), 3, floor,
                                    engine::QueryTriggerInteraction::Ignore))
        return;
      if (!engine::Physics::OverlapSphere(p + Vector3(0, 1, 0), 0.8f, ~ignore,
                                          engine::QueryTriggerInteraction::Ignore)
               .empty())
        return;
      if (!WalkClear(feet, p)) return;
      const Shot shot = BestShot(loop, p + Vector3(0, 1, 0));
      if (shot.score >= 60) return;
      const float score = shot.score + walk * 0.7f;
      if (score < best) {
        best = score;
        spot = p;
      }
    };
    for (int ix = -8; ix <= 8; ++ix)
      for (int iz = -8; iz <= 8; ++iz) consider(feet + Vector3(ix * 1.0f, 0, iz * 1.0f), 8.5f);
    if (spot) return spot;
    // Nothing near: go up to a target and take it from its side (an enemy that faces the
    // character catches everything thrown at its front).
    for (const auto& h : loop.targets()) {
      const game::Sliceable* s = h.Get();
      if (!s || s->isSliced()) continue;
      const Vector3 centre = Flat(s->transform().position());
      for (const float radius : {3.5f, 5.5f})
        for (int k = 0; k < 16; ++k) {
          const float a = glm::radians(22.5f * k);
          consider(centre + Vector3(std::sin(a), 0, std::cos(a)) * radius, 20.0f);
        }
    }
    return spot;
  }

  void Throw(game::Gameloop& loop, game::NonPhysicsCharacter& character,
             engine::FixedJoystick& stick) {
    const Vector3 from = character.transform().position() + Vector3(0, 1, 0);
    // Prefer targets with an open way, nearest first; then banked ones; then the nearest. With no
    // way open from here, walk (spinning up) to a place that has one first.
    const Shot shot = BestShot(loop, from);
    if (shot.goal && shot.score >= 60 && repositions_ < 2) {
      if (const std::optional<Vector3> spot = BetterSpot(loop, character.transform().position())) {
        ++repositions_;
        engine::Handle<game::NonPhysicsCharacter> who(&character);
        engine::Handle<engine::FixedJoystick> pad(&stick);
        const Vector3 to = *spot;
        if (!stickDown_) {
          Down(kStickFinger, stick.CenterPixels());
          Then([this] { stickDown_ = true; });
          Wait(1);
        }
        WaitUntil(
            [who, pad, to] {
              if (!who || !pad || !who->IsHoldingSlicer()) return true;
              const Vector3 d = Flat(to - who->transform().position());
              if (glm::length(d) < 0.35f) return true;
              const Vector3 n = engine::Normalized(d);
              engine::Touch::InjectMove(kStickFinger, StickPixels(*pad, n, 1));
              return false;
            },
            8);
        Then([pad] {
          if (pad) engine::Touch::InjectMove(kStickFinger, pad->CenterPixels());
        });
        Wait(1);
        return;
      }
    }
    repositions_ = 0;
    const game::Sliceable* goal = shot.goal;
    Vector3 dir = shot.dir;
    const bool banked = shot.banked;
    if (!goal) return;
    // Repeated misses at the same target: spread the aim a little.
    ++throws_;
    if (throws_ > 3) {
      const float spread = static_cast<float>((throws_ * 7) % 11 - 5) * 2.0f;
      dir = engine::AngleAxis(spread, engine::axis::up) * dir;
    }
    if (options_.aimNoiseDegrees > 0) {
      std::normal_distribution<float> error(0.0f, options_.aimNoiseDegrees);
      dir = engine::AngleAxis(error(noise_), engine::axis::up) * dir;
    }
    const float want = banked ? 1.0f : 0.7f;
    engine::Handle<game::NonPhysicsCharacter> who(&character);
    if (character.thrower->throwMode == game::ThrowMode::RotationForward) {
      // Spin throws leave where the hand faces: switch the aim assist on once, then let go when
      // the spinning hand (one frame ahead) points the planned way.
      if (engine::GameObject* toggle = engine::GameObject::Find("Aim Assist Toggle")) {
        auto* t = toggle->GetComponent<engine::Toggle>();
        if (t && !t->isOn && !stickDown_) {
          Tap(Centre(*t));
          return;
        }
      }
      if (!stickDown_) {
        Down(kStickFinger, stick.CenterPixels());
        Wait(1);
      }
      engine::Handle<engine::Transform> hand = character.thrower->rotateTransform;
      WaitUntil([who, want] { return !who || who->ChargeRatio() >= want; }, 4.5f);
      WaitUntil(
          [who, hand, dir] {
            if (!who || !hand) return true;
            const float ahead = who->currentRotationSpeed() / 60.0f;
            const Vector3 f = engine::AngleAxis(ahead, engine::axis::up) * Flat(hand->forward());
            return engine::Angle(f, dir) < 8.0f;
          },
          3.0f);
      Up(kStickFinger);
      Then([this] { stickDown_ = false; });
      Wait(12);
      return;
    }
    const glm::vec2 c = stick.CenterPixels();
    const glm::vec2 aim = StickPixels(stick, dir, AimDeflection(stick, character));
    if (!stickDown_) {
      Down(kStickFinger, c);
      Wait(1);
    }
    Move(kStickFinger, aim);
    WaitUntil([who, want] { return !who || who->ChargeRatio() >= want; }, 4.5f);
    Up(kStickFinger);
    Then([this] { stickDown_ = false; });
    Wait(12);
  }

  static constexpr int kMaxLosses = 20;  // in one run, over every level

  AutoplayOptions options_;
  std::mt19937_64 noise_;  // the aim noise of a handicapped bot
  std::vector<AutoplayAttempt> attempts_;
  int heartsAtStart_ = -1;  // the player's hearts when the attempt's play began (-1: not yet)
  bool reacting_ = false;   // the wait before the next decision is under way
  int exitCode_ = 1;  // 0 once every level was won (or the picture's moment came)
  double firstCutAt_ = -1, victoryAt_ = -1;  // game seconds into the level
  std::deque<Step> steps_;
  int scene_ = -2;
  engine::Handle<game::Gameloop> level_;  // the level controller of the attempt under way
  double sceneStart_ = 0;
  double sceneStartReal_ = 0;
  int losses_ = 0;
  int bestCombo_ = 0;
  int throws_ = 0;
  int repositions_ = 0;          // walks to a better place before this throw
  int stuckWalks_ = 0;           // walks to the blade in a row that did not get closer
  float lastWalkDistance_ = -1;  // to the blade when the last walk began (-1: none)
  bool reported_ = false;
  bool stickDown_ = false;  // the stick finger is down (kept from a walk into a charge)
  bool consentReported_ = false;
  bool done_ = false;
  std::set<int> won_;
  std::vector<engine::Handle<game::Sliceable>> sliceables_;
  Sought<game::Gameloop> loop_;
  Sought<game::GameMenu> menu_;
  Sought<game::UserConsentPopup> popup_;
  Sought<game::NonPhysicsCharacter> character_;
  Sought<game::Slicer> blade_;
  Sought<engine::FixedJoystick> stick_;
  std::optional<std::vector<engine::Handle<game::Bumper>>> bumpers_;
};

}  // namespace

void StartAutoplay(engine::Runtime& runtime, AutoplayOptions options) {
  engine::TouchSystem::Of(runtime);
  engine::UiSystem::Of(runtime);
  runtime.AddSystem<AutoplayBot>(options);
}

int AutoplayExitCode(const engine::Runtime& runtime) {
  const AutoplayBot* bot = runtime.GetSystem<AutoplayBot>();
  return bot ? bot->exitCode() : 1;
}

std::vector<AutoplayAttempt> AutoplayAttempts(const engine::Runtime& runtime) {
  const AutoplayBot* bot = runtime.GetSystem<AutoplayBot>();
  return bot ? bot->attempts() : std::vector<AutoplayAttempt>{};
}

}  // namespace velmora::app
