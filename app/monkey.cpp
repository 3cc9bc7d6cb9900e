/*
 * Plays the levels with random, human-like touches and reports states the game does not get out
 * of. One system runs a four-phase machine, one call per frame: Boot answers the first screens,
 * Loading waits for a new Gameloop, Playing watches it and feeds it gestures, and Retrying waits
 * for the restart after a loss. Gestures are queued as steps and played over later frames, while
 * Watch times suspicious states and hands a lasting one to Softlock. EndRun closes a run and loads
 * the next run or level; after the last level, Finish restores the player's summon style and
 * quits.
 */
#include "app/monkey.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/key_input.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/touch/touch.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "game/gameloop.h"
#include "game/loader/user_consent_popup.h"
#include "game/non_physics_character.h"
#include "game/progress/game_settings.h"
#include "game/screens/game_menu.h"
#include "game/screens/pause_controller.h"
#include "game/slice_catcher.h"
#include "game/slice_thrower.h"
#include "game/sliceable.h"
#include "game/slicer.h"

namespace velmora::app {

namespace {

using engine::Vector3;

// Stick gestures and taps use separate finger ids. A tap may also land on the stick, and then
// still uses kOpenFinger.
constexpr int kStickFinger = 21;
constexpr int kOpenFinger = 22;

// How long a state may last before it counts as a softlock. The blade's own guard brings a stray
// blade back after its strayReturnDelay (4 s): this leaves it twice that and more.
constexpr double kBladeOutOfReach = 10;   // game seconds free and neither summonable nor coming
constexpr double kBladeFlyingHome = 6;    // game seconds returning without arriving
constexpr double kBladeHeldByEnemy = 12;  // game seconds in an enemy's hand
constexpr double kOutOfArena = 1.5;       // game seconds of the player or a target off the floor
constexpr double kNoVictory = 3;          // game seconds with every target cut and no victory
constexpr double kScreenDue = 5;          // real seconds for a result screen's button to show
constexpr int kBlockedSectors = 5;        // of 8 push directions that moved the player nowhere

// One entry of the gesture queue: wait this many frames, then run act. Then makes entries of 0
// frames, Wait makes entries with an empty act.
struct Step {
  int frames = 0;
  std::function<void()> act;
};

// Totals of one level over its runs. EndRun prints them after the level's last run and resets them
// before the next level.
struct LevelFigures {
  int runs = 0;
  double seconds = 0;
  int throws = 0;
  int catches = 0;
  int wins = 0;
  int losses = 0;
  int softlocks = 0;
};

class Monkey final : public engine::System {
 public:
  explicit Monkey(MonkeyOptions options) : options_(options), rng_(options.seed) {}

  // 0 needs both: Finish has run and no softlock was counted. A session stopped from outside
  // before Finish gives 1.
  int exitCode() const { return done_ && softlocks_ == 0 ? 0 : 1; }

  void BeginFrame(engine::Runtime&) override {
    if (done_) return;
    switch (phase_) {
      case Phase::Boot:
        Boot();
        break;
      case Phase::Loading:
        Loading();
        break;
      case Phase::Playing:
        Playing();
        break;
      case Phase::Retrying:
        Retrying();
        break;
    }
  }

 private:
  enum class Phase { Boot, Loading, Playing, Retrying };

  // ---- Randomness ----
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  // Converts seconds to frames at 60 per second, with at least one frame: 0.2 s gives 12, and 0.01
  // s gives 1 instead of 0.
  int Frames(double minSeconds, double maxSeconds) {
    return std::max(1, static_cast<int>(Uniform(minSeconds, maxSeconds) * 60));
  }
  bool Chance(double p) { return Uniform(0, 1) < p; }
  glm::vec2 Direction() {
    const double a = Uniform(0, 2 * 3.14159265358979);
    return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
  }

  // ---- Steps of a gesture ----
  bool RunSteps() {
    // Steps of 0 frames run back to back in one frame; a wait stops the loop with true. Down,
    // Wait(2), Up puts the release two frames after the press: the count goes 2, 1, 0, and the
    // frame that finds 0 goes on to Up. False means the queue has run out, so the caller may
    // choose its next action in the same frame.
    while (!steps_.empty()) {
      Step& s = steps_.front();
      if (s.frames > 0) {
        --s.frames;
        return true;
      }
      // Taken off first: an act may end the run, which clears the queue.
      std::function<void()> act = std::move(s.act);
      steps_.pop_front();
      if (act) act();
    }
    return false;
  }
  void Then(std::function<void()> act) { steps_.push_back({0, std::move(act)}); }
  void Wait(int frames) { steps_.push_back({frames, {}}); }
  void Down(int finger, glm::vec2 at) {
    Then([=] { engine::Touch::InjectDown(finger, at); });
  }
  void Move(int finger, glm::vec2 at) {
    Then([=] { engine::Touch::InjectMove(finger, at); });
  }
  void Up(int finger) {
    Then([=] { engine::Touch::InjectUp(finger); });
  }
  // The wait after the release keeps two taps in a row apart: the second press comes two frames
  // after the first release.
  void Tap(glm::vec2 at) {
    Down(kOpenFinger, at);
    Wait(2);
    Up(kOpenFinger);
    Wait(2);
  }
  static glm::vec2 Centre(const engine::Component& element) {
    const auto* rect = element.GetComponent<engine::RectTransform>();
    return rect ? rect->ScreenRect().center() : glm::vec2(0.0f);
  }

  // ---- Before the first level: the consent pop-up and the menu, as a player answers them ----
  void Boot() {
    // Nothing is looked up while a tap is still playing, so a button is not tapped again before
    // the finger has left it.
    if (RunSteps()) return;
    if (auto* popup = engine::FindObjectOfType<game::UserConsentPopup>()) {
      // One control per pass: the toggle until it reads on, then the button once it is
      // interactable. A tap that had no effect is made again on a later pass.
      if (!popup->acceptToggle->isOn) {
        Tap(Centre(*popup->acceptToggle));
      } else if (popup->continueButton->IsInteractable()) {
        Tap(Centre(*popup->continueButton));
        Wait(10);
      }
      return;
    }
    if (auto* menu = engine::FindObjectOfType<game::GameMenu>(); menu && menu->isOpen()) {
      if (engine::GameObject* play = engine::GameObject::Find("Play Button")) {
        Tap(Centre(*play->GetComponent<engine::RectTransform>()));
        Wait(5);
      }
      return;
    }
    if (!engine::FindObjectOfType<game::Gameloop>()) {
      if (engine::Time::unscaledTime() > 60) Finish("monkey: no level started");
      return;
    }
    // Must be read before LoadRun, which overwrites the style; Finish writes this value back.
    if (game::GameSettings* settings = game::GameSettings::Running())
      playersStyle_ = settings->summonStyle();
    // The level started from the menu only shows that the boot is over. LoadRun loads level 1
    // afresh, so its first run begins the same way as the later ones.
    level_ = 1;
    run_ = 0;
    LoadRun();
  }

  // ---- Runs ----
  void LoadRun() {
    // Leftover steps hold positions and checks meant for the previous scene, so they are dropped
    // and the fingers lifted before the load.
    steps_.clear();
    engine::Touch::ReleaseAll();
    // Every call gesture gets its turn, run after run.
    if (game::GameSettings* settings = game::GameSettings::Running())
      settings->SetSummonStyle(game::kSummonStyles[run_ % std::size(game::kSummonStyles)]);
    // Taken before the load: Loading needs it to tell the old Gameloop, if that is still found for
    // some frames, from the new one.
    previousLoop_ = engine::FindObjectOfType<game::Gameloop>();
    engine::SceneManager::LoadScene(level_);
    phase_ = Phase::Loading;
    phaseStartReal_ = engine::Time::unscaledTime();
  }

  void Loading() {
    game::Gameloop* loop = engine::FindObjectOfType<game::Gameloop>();
    if (!loop || loop == previousLoop_.Get()) {
      if (engine::Time::unscaledTime() - phaseStartReal_ > kScreenDue)
        Finish("monkey: level " + std::to_string(level_) + " did not load");
      return;
    }
    BeginRun(*loop);
  }

  // Looks up the run's objects anew and resets the per-run clocks. A missing player, blade or
  // stick is not handled here; Playing reports it on its next call. The throw handler added here
  // has to be removed in EndRun with the same object and method.
  void BeginRun(game::Gameloop& loop) {
    loop_ = &loop;
    character_ = engine::FindObjectOfType<game::NonPhysicsCharacter>();
    blade_ = engine::FindObjectOfType<game::Slicer>();
    stick_ = engine::FindObjectOfType<engine::FixedJoystick>();
    if (game::SliceThrower* thrower = character_ ? character_->thrower.Get() : nullptr)
      thrower->Thrown.Add(this, &Monkey::CountThrow);
    runStart_ = engine::Time::time();
    outOfReach_ = flyingHome_ = enemyHolds_ = playerOut_ = noVictory_ = 0;
    targetOut_.clear();
    blockedMask_ = 0;
    blockedSectors_ = 0;
    wasHolding_ = false;
    resultSince_ = -1;
    phase_ = Phase::Playing;
  }

  void CountThrow() { ++figures_.throws; }

  // Common end of a run, be it by time limit, result or softlock. With runsPerLevel 3 the first
  // two calls raise run_ to 1 and 2 and load again; the third raises it to 3, prints the level's
  // figures and moves on.
  void EndRun() {
    if (game::NonPhysicsCharacter* c = character_.Get())
      if (game::SliceThrower* thrower = c->thrower.Get())
        thrower->Thrown.Remove(this, &Monkey::CountThrow);
    figures_.seconds += engine::Time::time() - runStart_;
    ++figures_.runs;
    steps_.clear();
    engine::Touch::ReleaseAll();
    if (++run_ < options_.runsPerLevel) {
      LoadRun();
      return;
    }
    std::printf(
        "monkey level %d: %d runs, %.1f s, %d throws, %d catches, %d won, %d lost, "
        "%d softlocks\n",
        level_, figures_.runs, figures_.seconds, figures_.throws, figures_.catches, figures_.wins,
        figures_.losses, figures_.softlocks);
    std::fflush(stdout);
    totalSeconds_ += figures_.seconds;
    figures_ = {};
    run_ = 0;
    // Levels are the build scenes from 1 up; scene 0 is not played. With 4 scenes level_ goes 1,
    // 2, 3, and the step to 4 ends the session, so the summary prints level_ - 1 = 3 levels.
    if (++level_ >= engine::SceneManager::sceneCountInBuildSettings()) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "monkey: %d runs of each of %d levels, %.1f s of game time, %d softlocks",
                    options_.runsPerLevel, level_ - 1, totalSeconds_, softlocks_);
      Finish(line);
      return;
    }
    LoadRun();
  }

  // Reports and ends the run, so a caller must return without touching the run's state again. The
  // line is printed before EndRun because that moves run_ and perhaps level_ on. A blade or player
  // that is gone is shown at 0, 0, 0.
  void Softlock(const std::string& what) {
    ++softlocks_;
    ++figures_.softlocks;
    const Vector3 b = blade_ ? blade_->transform().position() : Vector3(0.0f);
    const Vector3 p = character_ ? character_->transform().position() : Vector3(0.0f);
    std::printf(
        "softlock: level %d run %d at %.1f s: %s (blade at %.2f, %.2f, %.2f; player at "
        "%.2f, %.2f, %.2f)\n",
        level_, run_ + 1, engine::Time::time() - runStart_, what.c_str(), b.x, b.y, b.z, p.x, p.y,
        p.z);
    std::fflush(stdout);
    EndRun();
  }

  // The last call of a session: done_ keeps BeginFrame from doing anything more, and exitCode
  // reads it afterwards.
  void Finish(const std::string& line) {
    if (game::GameSettings* settings = game::GameSettings::Running())
      settings->SetSummonStyle(playersStyle_);
    if (!line.empty()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    done_ = true;
    steps_.clear();
    engine::Touch::ReleaseAll();
    engine::Application::Quit();
  }

  // ---- A run under way ----
  void Playing() {
    // The handles are tested on every call, since an object can go away during a run. The code
    // below relies on this test, including NextGesture, which uses stick_ without one of its own.
    game::Gameloop* loop = loop_.Get();
    game::NonPhysicsCharacter* character = character_.Get();
    game::Slicer* blade = blade_.Get();
    if (!loop || !character || !blade || !stick_) {
      Softlock("the level lost its player, blade or stick");
      return;
    }
    // Tested before the time limit, so a level won in the very frame the limit passes still counts
    // as won.
    if (loop->won() || loop->lost()) {
      Result(*loop);
      return;
    }
    if (engine::Time::time() - runStart_ >= options_.secondsPerRun) {
      EndRun();
      return;
    }
    // The checks come before the input: a run that Watch has just ended must not get another
    // gesture.
    if (Watch(*loop, *character, *blade)) return;
    if (RunSteps()) return;
    NextGesture(*character);
  }

  // The checks of one frame; true when a softlock was reported (the run is over then).
  bool Watch(game::Gameloop& loop, game::NonPhysicsCharacter& character, game::Slicer& blade) {
    const double dt = engine::Time::deltaTime();
    const bool holding = character.IsHoldingSlicer();
    // A catch is the change from an empty hand to a full one, not every frame of holding.
    if (holding && !wasHolding_) ++figures_.catches;
    wasHolding_ = holding;

    const Vector3 at = blade.transform().position();
    // The code knows only the player's hand: a blade neither launched nor in that hand is taken to
    // be in an enemy's.
    const bool enemyHolds = !blade.launched() && !holding;
    const bool free = blade.launched() && !blade.returning;
    const bool outOfReach = free && (blade.IsGoingTooFastToSummon() || !blade.InPlayableArea(at));
    // Each clock adds up game time while its state lasts and drops to 0 in the first frame without
    // it, so only unbroken stretches count. At 60 frames per second, the 10 s limit takes about
    // 600 such frames in a row; two separate stretches of 6 s do not reach it.
    outOfReach_ = outOfReach ? outOfReach_ + dt : 0;
    flyingHome_ = blade.returning ? flyingHome_ + dt : 0;
    enemyHolds_ = enemyHolds ? enemyHolds_ + dt : 0;
    if (outOfReach_ > kBladeOutOfReach) {
      Softlock("the blade was out of reach for " + std::to_string(static_cast<int>(outOfReach_)) +
               " s");
      return true;
    }
    if (flyingHome_ > kBladeFlyingHome) {
      Softlock("the blade flew home for " + std::to_string(static_cast<int>(flyingHome_)) +
               " s without arriving");
      return true;
    }
    if (enemyHolds_ > kBladeHeldByEnemy) {
      Softlock("an enemy held the blade for " + std::to_string(static_cast<int>(enemyHolds_)) +
               " s");
      return true;
    }

    // InPlayableArea belongs to the blade but takes a position, so the same test serves the blade,
    // the player and the targets.
    playerOut_ = blade.InPlayableArea(character.transform().position()) ? 0 : playerOut_ + dt;
    if (playerOut_ > kOutOfArena) {
      Softlock("the player stood off the arena's floor");
      return true;
    }
    if (blockedSectors_ >= kBlockedSectors) {
      Softlock("the player was stuck: pushes in " + std::to_string(kBlockedSectors) +
               " directions moved it less than 5 cm");
      return true;
    }

    int remaining = 0;
    for (const auto& handle : loop.targets()) {
      const game::Sliceable* target = handle.Get();
      // Targets that are gone, cut or inactive do not count as remaining and run no clock.
      if (!target || target->isSliced() || !target->gameObject().activeInHierarchy()) continue;
      ++remaining;
      // The map starts a target it has not seen at 0 s, and each target has its own clock.
      double& out = targetOut_[target];
      out = blade.InPlayableArea(target->transform().position()) ? 0 : out + dt;
      if (out > kOutOfArena) {
        Softlock("target '" + target->gameObject().name() +
                 "' left the arena: the level cannot be won");
        return true;
      }
    }
    // Runs only once no active uncut target is left. Playing turns to Result as soon as won() is
    // true, so the clock passes its limit only if the victory stays away.
    noVictory_ = remaining == 0 ? noVictory_ + dt : 0;
    if (noVictory_ > kNoVictory) {
      Softlock("every target was cut and no victory came");
      return true;
    }
    return false;
  }

  // A won or lost level must offer its way on: the next-level button, or TRY AGAIN.
  void Result(game::Gameloop& loop) {
    const double now = engine::Time::unscaledTime();
    // resultSince_ is -1 until the first frame of a result, so this block runs once per run: it
    // drops the unfinished gesture and counts the win or loss a single time.
    if (resultSince_ < 0) {
      resultSince_ = now;
      steps_.clear();
      engine::Touch::ReleaseAll();
      if (loop.won()) ++figures_.wins;
      if (loop.lost()) ++figures_.losses;
    }
    if (loop.won()) {
      // The button only has to appear. It is not pressed, because EndRun chooses the next level
      // itself.
      if (loop.nextLevelButton && loop.nextLevelButton->gameObject().activeInHierarchy()) {
        EndRun();
      } else if (now - resultSince_ > kScreenDue) {
        Softlock("the victory showed no next-level button");
      }
      return;
    }
    engine::GameObject* retry = engine::GameObject::Find("Try Again Button");
    if (retry && retry->activeInHierarchy()) {
      // The tap is only queued here; Retrying plays it. previousLoop_ marks the lost level's loop
      // so that the restarted one can be told from it.
      Tap(Centre(*retry->GetComponent<engine::RectTransform>()));
      previousLoop_ = &loop;
      phase_ = Phase::Retrying;
      phaseStartReal_ = now;
    } else if (now - resultSince_ > kScreenDue) {
      Softlock("the lost level showed no TRY AGAIN");
    }
  }

  // Waits for a Gameloop other than the lost one. The restarted level is not played further: its
  // appearance is the proof wanted, and EndRun goes straight on.
  void Retrying() {
    if (RunSteps()) return;
    game::Gameloop* loop = engine::FindObjectOfType<game::Gameloop>();
    if (loop && loop != previousLoop_.Get()) {
      EndRun();
    } else if (engine::Time::unscaledTime() - phaseStartReal_ > kScreenDue) {
      Softlock("TRY AGAIN did not start the level again");
    }
  }

  // ---- Human-like input: one gesture at a time, with a short pause between them ----
  void NextGesture(game::NonPhysicsCharacter& character) {
    // Queues one whole gesture: its positions and lengths are drawn now and played over later
    // frames. All draws come from rng_, so adding or moving one changes the gestures that follow,
    // even with the same seed.
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // Above the stick's capture area and below the top band of titles and switches.
    auto open = [&] {
      return glm::vec2(static_cast<float>(Uniform(0.05, 0.95)) * w,
                       static_cast<float>(Uniform(0.16, 0.48)) * h);
    };
    const glm::vec2 c = stick_->CenterPixels();
    const float r = stick_->RadiusPixels();
    // The thresholds are cumulative: 0.14 to 0.2 makes double taps 6% of the gestures, and a roll
    // of 0.5 falls in the stick drags, 0.34 to 0.56. The pause takes the last 2%, and only with an
    // empty hand; otherwise the player stands still.
    const double roll = Uniform(0, 1);
    if (roll < 0.14) {  // a tap, anywhere below the top band
      Tap(Chance(0.7) ? open() : c + Direction() * r * static_cast<float>(Uniform(0, 1)));
    } else if (roll < 0.2) {  // a double tap
      const glm::vec2 at = open();
      Tap(at);
      Tap(at);
    } else if (roll < 0.34) {  // a hold on the open screen
      Down(kOpenFinger, open());
      Wait(Frames(0.2, 3.0));
      Up(kOpenFinger);
    } else if (roll < 0.56) {  // a drag on the stick: one to three strokes of random length
      Down(kStickFinger, c + Direction() * r * 0.1f);
      const int strokes = 1 + static_cast<int>(Uniform(0, 3));
      for (int i = 0; i < strokes; ++i) {
        const glm::vec2 d = Direction();
        // A length above 1 takes the finger past the stick's radius. Only strokes of 0.6 or more
        // go through Push, because a weak one that leaves the player in place says little about
        // being stuck.
        const float length = static_cast<float>(Uniform(0, 1.3));
        Move(kStickFinger, c + d * length * r);
        if (length >= 0.6f)
          Push(d, Frames(0.2, 2.0));
        else
          Wait(Frames(0.2, 2.0));
      }
      Up(kStickFinger);
    } else if (roll < 0.76) {  // a throw every way: turn with a small push, charge, let go
      const glm::vec2 d = Direction();
      Down(kStickFinger, c);
      Move(kStickFinger, c + d * r * static_cast<float>(Uniform(0.16, 1.0)));
      Wait(Frames(0.2, 4.5));
      Up(kStickFinger);
    } else if (roll < 0.86) {  // a thumb resting on the stick
      const glm::vec2 rest = c + Direction() * r * static_cast<float>(Uniform(0, 0.1));
      Down(kStickFinger, rest);
      // One small move every 6 frames: a rest of 30 frames gives 5 of them. The finger stays
      // within 0.1 + 0.04 = 0.14 of the radius from the centre, below the 0.16 where the throw
      // gesture's pushes begin.
      for (int i = 0, n = Frames(0.5, 3.0) / 6; i < n; ++i) {
        Move(kStickFinger, rest + Direction() * r * 0.04f);
        Wait(6);
      }
      Up(kStickFinger);
    } else if (roll < 0.98 || character.IsHoldingSlicer()) {  // standing still
      Wait(Frames(0.3, 3.0));
    } else {  // a pause, and Escape again must let the level go on
      engine::Handle<game::PauseController> pause =
          engine::FindObjectOfType<game::PauseController>();
      Then([] { engine::KeyInput::Press(engine::Key::Escape); });
      Wait(Frames(0.2, 0.8));
      Then([] { engine::KeyInput::Press(engine::Key::Escape); });
      Wait(5);
      // Looked at five frames after the second Escape, and only if the controller found when the
      // gesture was queued still exists.
      Then([this, pause] {
        if (pause && pause->held()) Softlock("Escape did not leave the pause");
      });
    }
    // Closes every gesture with 1 to 23 frames of rest. Frames gives at least 1, so the next
    // gesture cannot start in the same frame.
    Wait(Frames(0.0, 0.4));
  }

  // A hard push held for `frames`: with an empty hand it must move the player, unless a wall is
  // that way. Pushes that moved it nowhere are counted by direction; one that moved clears them.
  void Push(glm::vec2 d, int frames) {
    // The two steps run many frames apart, after Push has returned, so the start position and the
    // empty-hand flag live on the heap, shared by both lambdas.
    auto from = std::make_shared<Vector3>();
    auto empty = std::make_shared<bool>(false);
    Then([this, from, empty] {
      if (game::NonPhysicsCharacter* c = character_.Get()) {
        *from = c->transform().position();
        *empty = !c->IsHoldingSlicer() && c->enabled();
      }
    });
    Wait(frames);
    Then([this, from, empty, d] {
      game::NonPhysicsCharacter* c = character_.Get();
      // The push counts only if the hand was empty and the character enabled at both ends;
      // otherwise standing still may have another cause.
      if (!c || !*empty || c->IsHoldingSlicer() || !c->enabled()) return;
      if (glm::distance(c->transform().position(), *from) >= 0.05f) {
        blockedMask_ = 0;
        blockedSectors_ = 0;
        return;
      }
      // Maps the angle to one of 8 sectors of 45 degrees. A push to the right has angle 0, so half
      // a turn of 8 gives sector 4; a push to the left has angle pi, which gives 8, and the modulo
      // folds that to 0.
      const int sector = static_cast<int>(std::floor((std::atan2(d.y, d.x) + 3.14159265f) /
                                                     (2 * 3.14159265f) * 8)) %
                         8;
      // One bit per sector, so repeated pushes the same way count once: blocked pushes in sectors
      // 0, 1, 1 and 4 give a count of 3. Watch reports the player stuck at 5.
      blockedMask_ |= 1u << sector;
      blockedSectors_ = std::popcount(blockedMask_);
    });
  }

  MonkeyOptions options_;
  std::mt19937_64 rng_;
  Phase phase_ = Phase::Boot;
  std::deque<Step> steps_;
  bool done_ = false;
  int softlocks_ = 0;
  int level_ = 1;
  int run_ = 0;
  double totalSeconds_ = 0;
  // Start of the current wait on the unscaled clock, for the time limits of Loading and Retrying.
  double phaseStartReal_ = 0;
  game::SummonStyle playersStyle_ = game::SummonStyle::Hold;
  LevelFigures figures_;

  engine::Handle<game::Gameloop> previousLoop_;
  engine::Handle<game::Gameloop> loop_;
  engine::Handle<game::NonPhysicsCharacter> character_;
  engine::Handle<game::Slicer> blade_;
  engine::Handle<engine::FixedJoystick> stick_;
  double runStart_ = 0;
  double outOfReach_ = 0, flyingHome_ = 0, enemyHolds_ = 0, playerOut_ = 0, noVictory_ = 0;
  // Keyed by address, which means something only within one run. BeginRun clears the map so that a
  // new target at a reused address does not inherit an old clock.
  std::map<const game::Sliceable*, double> targetOut_;
  unsigned blockedMask_ = 0;
  int blockedSectors_ = 0;
  bool wasHolding_ = false;
  double resultSince_ = -1;
};

}  // namespace

// The touch and UI systems are requested before the Monkey is added, since its taps depend on
// both.
void StartMonkey(engine::Runtime& runtime, MonkeyOptions options) {
  engine::TouchSystem::Of(runtime);
  engine::UiSystem::Of(runtime);
  runtime.AddSystem<Monkey>(options);
}

// A runtime without a Monkey gives 1, so a session that was never started does not pass as a
// success.
int MonkeyExitCode(const engine::Runtime& runtime) {
  const Monkey* monkey = runtime.GetSystem<Monkey>();
  return monkey ? monkey->exitCode() : 1;
}

}  // namespace velmora::app
