#include "engine/physics/world/internal/pair_index.h"

#include <algorithm>

namespace velmora::engine::detail {

btBroadphasePair* PairIndex::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  partners_[a].push_back(b);
  partners_[b].push_back(a);
  ++pairs_;
  return nullptr;  // the cache keeps the pair itself
}

void* PairIndex::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) {
  Unlink(a, b);
  Unlink(b, a);
  if (pairs_ > 0) --pairs_;
  return nullptr;
}

void PairIndex::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher*) {
  const auto it = partners_.find(proxy);
  if (it == partners_.end()) return;
  const std::vector<btBroadphaseProxy*> partners = std::move(it->second);
  partners_.erase(it);
  for (btBroadphaseProxy* partner : partners) {
    Unlink(partner, proxy);
    if (pairs_ > 0) --pairs_;
  }
}

const std::vector<btBroadphaseProxy*>& PairIndex::Partners(const btBroadphaseProxy* proxy) const {
  static const std::vector<btBroadphaseProxy*> kNone;
  const auto it = partners_.find(proxy);
  return it == partners_.end() ? kNone : it->second;
}

// Order is kept (an erase, not a swap with the last): a step visits an object's pairs in the
// order they came.
void PairIndex::Unlink(btBroadphaseProxy* from, const btBroadphaseProxy* partner) {
  const auto it = partners_.find(from);
  if (it == partners_.end()) return;
  std::vector<btBroadphaseProxy*>& list = it->second;
  const auto at = std::find(list.begin(), list.end(), partner);
  if (at != list.end()) list.erase(at);
  if (list.empty()) partners_.erase(it);
}

}  // namespace velmora::engine::detail
