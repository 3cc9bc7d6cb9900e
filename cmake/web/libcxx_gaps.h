/*
 * Adds functions and one class template specialisation to namespace std, so that unqualified
 * differences between standard libraries stay out of the calling code. The number conversions hold
 * no logic of their own and forward to velmora::platform::charconv. The atomic pointer wraps one
 * ordinary shared_ptr, and once it is constructed its members reach that pointer through the
 * atomic free functions for shared_ptr. Its operators and shorter overloads funnel into the
 * explicit store, load and compare-exchange members.
 */
#pragma once
// Forced into every C++ file of the browser build (cmake/WebDependencies.cmake). Emscripten
// 3.1.6's libc++ lacks three C++20 pieces the code uses; they are supplied here under their
// standard names, so the sources use the standard library as on the desktop:
//  - floating-point to_chars/from_chars (platform/charconv, checked against libstdc++'s);
//  - std::atomic<std::shared_ptr<T>>, on the C++11 atomic shared_ptr functions libc++ has;
//  - std::bit_cast (a copy of the bytes, which is what it is for trivially copyable types).
// (<coroutine> is the third gap: cmake/web/include/coroutine.)
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>

#include "../../platform/charconv/floating_charconv.h"

namespace std {

#if !defined(__cpp_lib_bit_cast)
// The guard tests a macro that <bit> defines, so that include must come first; a library with its
// own bit_cast then keeps it. Equal sizes mean the copy fills every byte of the result and reads
// nothing past the source: float to uint32_t is accepted, float to uint64_t is not.
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
inline To bit_cast(const From& from) noexcept {
  To to;
  // Copying bytes avoids the aliasing violation that reading through a cast pointer would be.
  memcpy(&to, &from, sizeof to);
  return to;
}
#endif

// The plain form and the form with a format can both pass general, so the last flag, true or
// false, is all that tells them apart. The third form puts the precision in that position.
#define VELMORA_FLOATING_CHARCONV(T)                                                             \
  inline to_chars_result to_chars(char* first, char* last, T value) {                            \
    return velmora::platform::charconv::ToChars(first, last, value, chars_format::general, true); \
  }                                                                                              \
  inline to_chars_result to_chars(char* first, char* last, T value, chars_format format) {       \
    return velmora::platform::charconv::ToChars(first, last, value, format, false);              \
  }                                                                                              \
  inline to_chars_result to_chars(char* first, char* last, T value, chars_format format,         \
                                  int precision) {                                               \
    return velmora::platform::charconv::ToChars(first, last, value, format, precision);          \
  }                                                                                              \
  inline from_chars_result from_chars(const char* first, const char* last, T& value,             \
                                      chars_format format = chars_format::general) {             \
    return velmora::platform::charconv::FromChars(first, last, value, format);                   \
  }

VELMORA_FLOATING_CHARCONV(float)
VELMORA_FLOATING_CHARCONV(double)
#undef VELMORA_FLOATING_CHARCONV

template <class T>
struct atomic<shared_ptr<T>> {
  using value_type = shared_ptr<T>;
  // Agrees with is_lock_free(): libc++ guards its atomic shared_ptr functions with mutexes.
  static constexpr bool is_always_lock_free = false;

  constexpr atomic() noexcept = default;
  constexpr atomic(nullptr_t) noexcept {}
  // Initialisation is not an atomic operation, so other threads may use the object only after the
  // constructor has finished.
  atomic(shared_ptr<T> desired) noexcept : value_(std::move(desired)) {}
  atomic(const atomic&) = delete;
  void operator=(const atomic&) = delete;

  bool is_lock_free() const noexcept { return false; }
  void store(shared_ptr<T> desired, memory_order order = memory_order_seq_cst) noexcept {
    atomic_store_explicit(&value_, std::move(desired), order);
  }
  void operator=(shared_ptr<T> desired) noexcept { store(std::move(desired)); }
  void operator=(nullptr_t) noexcept { store(nullptr); }
  // The returned copy shares ownership, so the pointee stays alive for the caller even if another
  // thread stores a new pointer straight afterwards.
  shared_ptr<T> load(memory_order order = memory_order_seq_cst) const noexcept {
    return atomic_load_explicit(&value_, order);
  }
  operator shared_ptr<T>() const noexcept { return load(); }
  shared_ptr<T> exchange(shared_ptr<T> desired, memory_order order = memory_order_seq_cst) noexcept {
    return atomic_exchange_explicit(&value_, std::move(desired), order);
  }
  // The weak form may fail although the values match, so call it in a loop. A failure writes the
  // current pointer to expected, ready for the next attempt.
  bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order success,
                             memory_order failure) noexcept {
    return atomic_compare_exchange_weak_explicit(&value_, &expected, std::move(desired), success, failure);
  }
  bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired,
                             memory_order order = memory_order_seq_cst) noexcept {
    return compare_exchange_weak(expected, std::move(desired), order, order);
  }
  // Ownership counts in the comparison: a shared_ptr with a separate control block does not match,
  // even at the same address.
  bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order success,
                               memory_order failure) noexcept {
    return atomic_compare_exchange_strong_explicit(&value_, &expected, std::move(desired), success, failure);
  }
  bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired,
                               memory_order order = memory_order_seq_cst) noexcept {
    return compare_exchange_strong(expected, std::move(desired), order, order);
  }

 private:
  // Not itself atomic: a new member that touches it directly would race with concurrent stores.
  shared_ptr<T> value_;
};

}  // namespace std
