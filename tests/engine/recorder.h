/*
 * Collects callbacks of behaviours and entry points of systems as strings in one list, in the
 * order they ran, so that a test can compare the order across objects. A Recorder writes entries
 * such as r.Update, a JournalSystem such as sys.Render, and Entries picks them out by prefix. The
 * list lives as long as the process and nothing here empties it, so a test clears it before it
 * starts.
 */
#pragma once
// A behaviour that writes each callback it receives into a shared journal, for order tests.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace velmora::engine::test {

// The static inside an inline function is one object for all source files that include this
// header.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Each hook runs after its callback has been noted, so whatever the hook causes comes later in the
// journal. Hooks that are not set are skipped.
class Recorder : public Behaviour {
 public:
  std::string label = "r";
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onStart;
  std::function<void(Recorder&)> onAwake;
  std::function<void(Recorder&)> onDestroy;
  int fixedUpdates = 0;
  int updates = 0;

  void Note() { Journal().push_back(label + ".Note"); }
  static void Reflect(platform::TypeBuilder<Recorder>& t) {
    t.Base<Behaviour>().Field("label", &Recorder::label).Method("Note", &Recorder::Note);
  }

 protected:
  void Log(const char* what) { Journal().push_back(label + "." + what); }
  void Awake() override {
    Log("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Log("OnEnable"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override {
    Log("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
  void Start() override {
    Log("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    ++updates;
    Log("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void FixedUpdate() override {
    ++fixedUpdates;
    Log("FixedUpdate");
  }
  void OnApplicationPause(bool paused) override { Log(paused ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationFocus(bool focused) override { Log(focused ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationQuit() override { Log("Quit"); }
};

inline void RegisterRecorder(platform::TypeRegistry& r) {
  auto a = r.BeginAssembly("velmora.engine.test");
  if (!a) return;
  a->Type<Recorder>("Recorder");
}

/// A system that writes its entry points into the journal.
class JournalSystem : public System {
 public:
  void BeginFrame(Runtime&) override { Journal().push_back("sys.BeginFrame"); }
  void FixedStep(Runtime&, float) override { Journal().push_back("sys.FixedStep"); }
  void AfterUpdate(Runtime&) override { Journal().push_back("sys.AfterUpdate"); }
  void Render(Runtime&) override { Journal().push_back("sys.Render"); }
  void EndFrame(Runtime&) override { Journal().push_back("sys.EndFrame"); }
};

/// Journal entries that start with `prefix`.
inline std::vector<std::string> Entries(const std::string& prefix = "") {
  std::vector<std::string> out;
  // A search by rfind from position 0 can only match at the start. The prefix "r" also matches a
  // label such as r2; "r." does not.
  for (const std::string& e : Journal())
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

}  // namespace velmora::engine::test
