// HandlerId: the identity of an event handler, so that "add at most once" and "remove" can find
// a handler again. Two ids are equal when they name the same owner object and the same member
// function, the same free function, or the same explicit key.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace velmora::platform {

class HandlerId {
 public:
  // The empty id (equal only to other empty ids). Use Unique() for a fresh anonymous identity.
  constexpr HandlerId() noexcept = default;

  // Identity of owner->*member (any member function pointer type).
  template <class Owner, class Member>
  requires std::is_member_function_pointer_v<Member>
  static HandlerId Of(const Owner* owner, Member member) noexcept {
    static_assert(sizeof(Member) <= kMemberBytes, "member function pointer too large");
    HandlerId id;
    id.owner_ = owner;
    id.type_ = &typeid(Member);
    std::memcpy(id.member_.data(), &member, sizeof(Member));
    return id;
  }

  // Identity of a free (or static member) function.
  template <class R, class... A>
  static HandlerId Of(R (*function)(A...)) noexcept {
    HandlerId id;
    id.type_ = &typeid(function);
    std::memcpy(id.member_.data(), &function, sizeof(function));
    return id;
  }

  // An explicit key, optionally scoped by an owner: Key(this, 1) and Key(this, 2) differ, and
  // differ from every member identity.
  static HandlerId Key(const void* owner, std::uint64_t key) noexcept {
    HandlerId id;
    id.owner_ = owner;
    id.type_ = &typeid(KeyTag);
    std::memcpy(id.member_.data(), &key, sizeof(key));
    return id;
  }

  // A fresh id, different from every other id made in this process (thread-safe).
  static HandlerId Unique() noexcept;

  const void* Owner() const noexcept { return owner_; }

  friend bool operator==(const HandlerId& a, const HandlerId& b) noexcept {
    return a.owner_ == b.owner_ && a.member_ == b.member_ &&
           (a.type_ == b.type_ ||
            (a.type_ != nullptr && b.type_ != nullptr && *a.type_ == *b.type_));
  }

 private:
  struct KeyTag {};
  struct UniqueTag {};
  static constexpr std::size_t kMemberBytes = 2 * sizeof(void*) + sizeof(std::uintptr_t);

  const void* owner_ = nullptr;
  const std::type_info* type_ = nullptr;
  std::array<unsigned char, kMemberBytes> member_{};
};

}  // namespace velmora::platform
