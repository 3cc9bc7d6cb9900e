#pragma once
// Registers the utilities' content types in assembly "velmora.util" (after the engine's and the
// big numbers' types): MinMaxFloat ("min", "max"), MinMaxInt ("min", "max"), Percentage
// ("chance"), ScaledCurve ("scale", "curve"), ScorePosition ("position", "amount"), the components
// BooleanEventHandler and PostionEventHandler, and the enumeration StringCases. Idempotent.
//
// Link velmora::util for every utility library at once.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora {

void RegisterUtilTypes(platform::TypeRegistry& registry);

}  // namespace velmora
