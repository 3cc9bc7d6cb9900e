/*
 * Fills the registry with the utility library's value types, event handlers and the StringCases
 * enumeration, under one assembly name. The engine and big number types are registered first, on
 * every call, before the assembly is opened.
 */
#include "util/register_util_types.h"

#include "bignum/register_types.h"
#include "engine/register_types.h"
#include "platform/registry/type_registry.h"
#include "util/events/boolean_event_handler.h"
#include "util/events/postion_event_handler.h"
#include "util/events/scaled_curve.h"
#include "util/events/score_position.h"
#include "util/random/min_max_float.h"
#include "util/random/min_max_int.h"
#include "util/random/percentage.h"
#include "util/text/string_cases.h"

namespace velmora {

void RegisterUtilTypes(platform::TypeRegistry& registry) {
  engine::RegisterEngineTypes(registry);
  RegisterBignumTypes(registry);
  auto util = registry.BeginAssembly("velmora.util");
  // BeginAssembly yields an empty result when there is nothing to open; leaving here keeps the
  // types below from being registered again.
  if (!util) return;
  util->Type<MinMaxFloat>("MinMaxFloat");
  util->Type<MinMaxInt>("MinMaxInt");
  util->Type<Percentage>("Percentage");
  util->Type<ScaledCurve>("ScaledCurve");
  util->Type<ScorePosition>("ScorePosition");
  util->Type<BooleanEventHandler>("BooleanEventHandler");
  util->Type<PostionEventHandler>("PostionEventHandler");
  // EnumExtensions::ToEnum looks members up by these exact strings, so changing a spelling or its
  // case makes that text fall back to the caller's default.
  util->Enum<StringCases>("StringCases")
      .Member("lower", StringCases::lower)
      .Member("UPPER", StringCases::UPPER)
      .Member("Capitalized", StringCases::Capitalized)
      .Member("Title", StringCases::Title)
      .Member("aLtErNaTiNg", StringCases::aLtErNaTiNg)
      .Member("InVeRsE", StringCases::InVeRsE)
      .Member("Sentences", StringCases::Sentences)
      .Member("FirstToUpper", StringCases::FirstToUpper);
}

}  // namespace velmora
