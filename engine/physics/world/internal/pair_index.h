#pragma once
// The broadphase's pairs by object: for each proxy, the proxies it has a pair with. Bullet's pair
// cache only offers a walk over every pair, and a settled pile of thousands of pieces has tens of
// thousands of them, nearly all between sleeping pieces, that each step of the near phase visited
// only to drop. With this index a step visits the pairs of its awake objects only.
//
// Kept up to date by the pair cache itself: it is the cache's internal pair callback (the hook
// Bullet's ghost objects use), told of every pair the cache adds and removes.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCallback.h>

namespace velmora::engine::detail {

class PairIndex final : public btOverlappingPairCallback {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher*) override;

  /// The proxies `proxy` has a pair with, in the order the pairs came (empty when none).
  const std::vector<btBroadphaseProxy*>& Partners(const btBroadphaseProxy* proxy) const;
  /// Pairs in the index (each counted once).
  std::size_t PairCount() const { return pairs_; }

 private:
  void Unlink(btBroadphaseProxy* from, const btBroadphaseProxy* partner);

  std::unordered_map<const btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
  std::size_t pairs_ = 0;
};

}  // namespace velmora::engine::detail
