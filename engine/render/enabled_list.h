#pragma once
// EnabledList<T>: the components of one kind that are enabled on active objects right now. The
// order is stable from frame to frame but not meaningful (a removal moves the last entry). Render
// components join in OnEnable and leave in OnDisable, so the per-frame gathering touches only what
// is drawn and never walks the whole scene. Main thread only. Removal is O(1) (the last entry takes
// the freed place).

#include <cstddef>
#include <vector>

namespace velmora::engine {

template <class T>
class EnabledList {
 public:
  static const std::vector<T*>& items() { return items_; }

  static void Add(T* item, std::size_t& slot) {
    if (slot != kNone) return;
    slot = items_.size();
    items_.push_back(item);
  }
  static void Remove(T* item, std::size_t& slot) {
    if (slot == kNone || slot >= items_.size() || items_[slot] != item) return;
    T* last = items_.back();
    items_[slot] = last;
    last->enabledSlot_ = slot;
    items_.pop_back();
    slot = kNone;
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  static inline std::vector<T*> items_;
};

}  // namespace velmora::engine
