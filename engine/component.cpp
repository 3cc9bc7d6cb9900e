/*
 * Forwards to the owning object, so the object pointer must be set before these methods are
 * called.
 */
#include "engine/component.h"

#include "engine/game_object.h"

namespace velmora::engine {

Transform& Component::transform() const {
  return gameObject_->transform();
}
const std::string& Component::tag() const {
  return gameObject_->tag();
}
bool Component::CompareTag(std::string_view tag) const {
  return gameObject_->CompareTag(tag);
}

}  // namespace velmora::engine
