#pragma once
// Typed content-bound events: one class per argument type, so that a field of that type can be
// shown and bound in content. Each derives from engine::ContentEvent<Arg> and adds nothing; in
// content each reads and writes exactly as a ContentEvent (its "calls").
//
// Engine objects are passed as pointers (null for none). A collision record is passed by pointer
// too: it has no content form, so a persistent call bound with "dynamic" receives no value.

#include <cstdint>
#include <string>

#include "bignum/big_value.h"
#include "engine/behaviour.h"
#include "engine/content_event.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/transform.h"
#include "util/events/score_position.h"
#include "util/text/string_cases.h"

#define VELMORA_UTIL_TYPED_EVENTS(X)                     \
  X(ScriptComponentEvent, ::velmora::engine::Behaviour*) \
  X(TransformEvent, ::velmora::engine::Transform*)       \
  X(SceneObjectEvent, ::velmora::engine::GameObject*)    \
  X(ColliderEvent, ::velmora::engine::Collider*)         \
  X(CollisionEvent, const ::velmora::engine::Collision*) \
  X(RigidbodyEvent, ::velmora::engine::Rigidbody*)       \
  X(MaterialEvent, ::velmora::engine::Material*)         \
  X(BoolEvent, bool)                                     \
  X(ByteEvent, std::uint8_t)                             \
  X(IntEvent, std::int32_t)                              \
  X(DoubleEvent, double)                                 \
  X(FloatEvent, float)                                   \
  X(StringEvent, std::string)                            \
  X(Vector2Event, ::velmora::engine::Vector2)            \
  X(Vector3Event, ::velmora::engine::Vector3)            \
  X(ColorEvent, ::velmora::engine::Color)                \
  X(ValueEvent, ::velmora::BigValue)                     \
  X(ScorePositionEvent, ::velmora::ScorePosition)        \
  X(OnCaseChange, ::velmora::StringCases)

namespace velmora {

#define VELMORA_UTIL_DECLARE_EVENT(Name, Arg) \
  class Name : public engine::ContentEvent<Arg> {};
VELMORA_UTIL_TYPED_EVENTS(VELMORA_UTIL_DECLARE_EVENT)
#undef VELMORA_UTIL_DECLARE_EVENT

}  // namespace velmora

namespace velmora::platform {

#define VELMORA_UTIL_EVENT_CODEC(Name, Arg)                  \
  template <>                                                \
  struct IsRecordType<::velmora::Name> : std::false_type {}; \
  template <>                                                \
  struct ValueCodec<::velmora::Name> : ValueCodec<::velmora::engine::ContentEvent<Arg>> {};
VELMORA_UTIL_TYPED_EVENTS(VELMORA_UTIL_EVENT_CODEC)
#undef VELMORA_UTIL_EVENT_CODEC

}  // namespace velmora::platform
