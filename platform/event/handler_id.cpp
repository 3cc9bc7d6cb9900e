/*
 * Makes anonymous handler ids from a process-wide counter, under a type tag that keeps them apart
 * from keys.
 */
#include "platform/event/handler_id.h"

#include <atomic>

namespace velmora::platform {

HandlerId HandlerId::Unique() noexcept {
  static std::atomic<std::uint64_t> next{1};
  HandlerId id;
  id.type_ = &typeid(UniqueTag);
  // Relaxed order is enough, since only the distinctness of the values matters.
  const std::uint64_t value = next.fetch_add(1, std::memory_order_relaxed);
  std::memcpy(id.member_.data(), &value, sizeof(value));
  return id;
}

}  // namespace velmora::platform
