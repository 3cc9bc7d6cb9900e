#pragma once
// LazySequence<T>: a sequence computed when it is enumerated, anew on every enumeration (so it
// sees types registered after it was made). Cheap to copy; each iterator keeps the result of its
// own enumeration alive.

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

template <class T>
class LazySequence {
 public:
  using Producer = std::function<std::vector<T>()>;

  class Iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;

    Iterator() = default;
    reference operator*() const { return (*items_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    void operator++(int) { ++index_; }
    bool operator==(std::default_sentinel_t) const { return !items_ || index_ >= items_->size(); }

   private:
    friend class LazySequence;
    explicit Iterator(std::shared_ptr<const std::vector<T>> items) : items_(std::move(items)) {}
    std::shared_ptr<const std::vector<T>> items_;
    std::size_t index_ = 0;
  };

  LazySequence() = default;
  explicit LazySequence(Producer producer) : producer_(std::move(producer)) {}
  /// A sequence of fixed items.
  static LazySequence Of(std::vector<T> items) {
    return LazySequence([items = std::move(items)] { return items; });
  }

  /// Evaluates the sequence.
  Iterator begin() const {
    return Iterator(
        std::make_shared<const std::vector<T>>(producer_ ? producer_() : std::vector<T>{}));
  }
  std::default_sentinel_t end() const { return {}; }

  /// Evaluates the sequence into a vector.
  std::vector<T> ToVector() const { return producer_ ? producer_() : std::vector<T>{}; }

 private:
  Producer producer_;
};

}  // namespace velmora
