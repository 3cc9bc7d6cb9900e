#pragma once
// Object: the base of everything the engine owns (game objects, components, configuration assets),
// and Handle<T>: a weak reference that reads empty once its object is destroyed.
//
// Ownership: scenes own their game objects, game objects own their components, the content store
// owns loaded assets and templates. Keep Handles (never raw pointers) across frames.
// Threads: the main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/errors/assert.h"
#include "platform/errors/result.h"
#include "platform/registry/value_codec.h"

namespace velmora::engine {

class Object;

namespace detail {
// Shared by an object and every handle to it; cleared when the object is destroyed.
struct Life {
  Object* object = nullptr;
};
}  // namespace detail

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// Unique for the process, never reused; positive.
  std::int64_t instanceId() const { return instanceId_; }

  /// Deferred destroy: at the end of the current frame (after rendering), or after `delaySeconds`
  /// of game time. Destroying a GameObject destroys its components and children; destroying a
  /// Transform is a programmer error. Safe to call twice and from any callback.
  static void Destroy(Object& object, float delaySeconds = 0);
  /// Destroy at once: OnDisable and OnDestroy run now and handles read empty on return. Safe inside
  /// callbacks and routines of the object itself (the running frame finishes its current call).
  static void DestroyImmediate(Object& object);
  /// Marks a root game object (or a component's object, which is detached first) to survive
  /// scene loads.
  static void DontDestroyOnLoad(Object& object);

  const std::shared_ptr<detail::Life>& life() const { return life_; }

 protected:
  Object();
  explicit Object(std::string name);

 private:
  friend class Runtime;
  void ClearLife();  // handles read empty from here on
  std::string name_;
  std::int64_t instanceId_;
  std::shared_ptr<detail::Life> life_;
};

/// A weak reference to an Object of type T (T derives from Object). Reads empty ("missing") when
/// never set or once the object is destroyed. Cheap to copy. Converts to Handle<Base>.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* object) {
    if (object) life_ = static_cast<const Object*>(object)->life();
  }
  Handle(T& object) : Handle(&object) {}
  template <class U>
  requires std::is_base_of_v<T, U> Handle(const Handle<U>& other) : Handle(other.Get()) {}

  /// The object, or null when missing.
  T* Get() const {
    if (!life_ || !life_->object) return nullptr;
    return static_cast<T*>(life_->object);
  }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    T* p = Get();
    VELMORA_ASSERT(p, "Handle: the object is missing (never set or destroyed)");
    return p;
  }
  T& operator*() const { return *operator->(); }
  void Reset() { life_.reset(); }

  /// Same target (two missing handles compare equal).
  template <class U>
  bool operator==(const Handle<U>& other) const {
    return static_cast<const Object*>(Get()) == static_cast<const Object*>(other.Get());
  }
  bool operator==(const T* other) const { return Get() == other; }

 private:
  std::shared_ptr<detail::Life> life_;
};

namespace detail {
// Codec helpers (object.cpp): the type-checked conversion of a reference value to an object of
// C++ type `type` (for a component type and a GameObject target, that object's component).
platform::Result<Object*> ResolveReference(const platform::Value& in, const std::type_info& type,
                                           bool (*isA)(Object*));
platform::Value MakeReference(const Object* object);
}  // namespace detail

}  // namespace velmora::engine

namespace velmora::platform {

template <class T>
struct IsRecordType<engine::Handle<T>> : std::false_type {};

/// Handle<T> fields are references: to an object, a component, a template root or an asset.
template <class T>
struct ValueCodec<engine::Handle<T>> {
  static ValueShape Shape() { return ValueShape{ValueKind::Reference, &typeid(T), nullptr}; }
  static Value Write(const engine::Handle<T>& v, const TypeRegistry&) {
    return engine::detail::MakeReference(v.Get());
  }
  static bool Read(engine::Handle<T>& out, const Value& in, const TypeRegistry&,
                   std::string& error) {
    const Result<engine::Object*> resolved = engine::detail::ResolveReference(
        in, typeid(T), [](engine::Object* p) { return dynamic_cast<T*>(p) != nullptr; });
    if (!resolved) {
      error = resolved.error();
      return false;
    }
    engine::Object* o = resolved.value();
    out = engine::Handle<T>(o ? dynamic_cast<T*>(o) : nullptr);
    return true;
  }
};

/// Raw pointers as fields are meant for objects that live as long as the process: configuration
/// assets (T derives from engine::ScriptableObject). Use Handle<T> for scene objects.
template <class T>
requires std::is_base_of_v<engine::Object, T>
struct ValueCodec<T*> {
  static ValueShape Shape() { return ValueShape{ValueKind::Reference, &typeid(T), nullptr}; }
  static Value Write(T* v, const TypeRegistry&) { return engine::detail::MakeReference(v); }
  static bool Read(T*& out, const Value& in, const TypeRegistry&, std::string& error) {
    const Result<engine::Object*> resolved = engine::detail::ResolveReference(
        in, typeid(T), [](engine::Object* p) { return dynamic_cast<T*>(p) != nullptr; });
    if (!resolved) {
      error = resolved.error();
      return false;
    }
    engine::Object* o = resolved.value();
    out = o ? dynamic_cast<T*>(o) : nullptr;
    return true;
  }
};

}  // namespace velmora::platform
