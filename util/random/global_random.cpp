/*
 * Forwards the draws unchanged to the engine's shared generator, so each draw also advances the
 * sequence other callers see.
 */
#include "engine/random.h"
#include "util/random/random_source.h"

namespace velmora {

std::int32_t GlobalRandom::Range(std::int32_t min, std::int32_t max) {
  return engine::Random::Range(min, max);
}

float GlobalRandom::Range(float min, float max) {
  return engine::Random::Range(min, max);
}

float GlobalRandom::Value() {
  return engine::Random::value();
}

}  // namespace velmora
