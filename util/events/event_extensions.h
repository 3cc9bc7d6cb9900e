#pragma once
// EventExtensions: adds a code listener to a content-bound event so that it is registered
// exactly once, however often the call is repeated (remove it, then add it again).

#include <cstring>
#include <string>
#include <utility>

#include "engine/content_event.h"
#include "platform/errors/assert.h"

namespace velmora {

class EventExtensions {
 public:
  /// The listener is identified by (owner, key); owner must not be null (an anonymous listener
  /// cannot be found again). Every listener with that identity is removed first, so a repeated
  /// call leaves exactly one, at the end of the listener order.
  template <class... Args, class F>
  static void AddLazyListener(engine::ContentEvent<Args...>& event, const void* owner,
                              std::string key, F&& listener) {
    VELMORA_ASSERT(owner != nullptr,
                   "AddLazyListener: a listener needs an owner to be found again");
    while (event.RemoveListener(owner, key)) {
    }
    event.AddListener(typename engine::ContentEvent<Args...>::Callback(std::forward<F>(listener)),
                      owner, std::move(key));
  }

  /// The same for a member function of `owner`; the member itself is the key.
  template <class... Args, class Owner, class R, class... Params>
  static void AddLazyListener(engine::ContentEvent<Args...>& event, Owner* owner,
                              R (Owner::*member)(Params...)) {
    AddLazyListener(event, static_cast<const void*>(owner), MemberKey(member),
                    [owner, member](Args... args) { (owner->*member)(args...); });
  }

 private:
  // The bytes of a member pointer, as text: equal members give equal keys.
  template <class M>
  static std::string MemberKey(M member) {
    std::string key(sizeof(M), '\0');
    std::memcpy(key.data(), &member, sizeof(M));
    return "member:" + key;
  }
};

}  // namespace velmora
