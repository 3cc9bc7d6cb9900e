#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/service.h"

namespace velmora {

/// Owns the running Core's services and walks them in the order they were added.
///
/// A service is held once (by identity) however often it is added; the updatable ones are also kept
/// in their own list. Neither list ever loses members. Main thread only: adding a service while one
/// of the walks below runs (for example from inside a service's Initialize) ends that walk with an
/// InvalidOperationError "Collection was modified; enumeration operation may not execute." once the
/// running call returns; the added service stays added. (The update walk only notices additions of
/// updatable services, since those alone change its list.)
class ServiceLocator {
 public:
  /// Creates every service from `serviceCreators` in array order (a creator listed twice, or two
  /// creators handing out the same object, give one service). A missing creator or a creator that
  /// hands out no service raises ArgumentNoneError; services created before it stay in the locator.
  explicit ServiceLocator(std::span<ServiceCreator* const> serviceCreators);

  ServiceLocator(const ServiceLocator&) = delete;
  ServiceLocator& operator=(const ServiceLocator&) = delete;

  /// Adds `service` unless it is already held. Raises ArgumentNoneError for a null service.
  void AddService(std::shared_ptr<IVelmoraService> service);
  /// Adds a service the caller keeps owning; it must outlive the locator.
  void AddService(IVelmoraService& service) { AddService(ServiceCreator::Borrow(service)); }

  /// Initialize() on every service in order. When one fails, the walk stops and a
  /// ServiceInitializeError "Core Service failed to initialize: <short type name>" is raised, with
  /// the failure nested as its cause (std::rethrow_if_nested).
  void Initialize();

  /// Restart() on every restartable service, Disable() on every service, Update() on every
  /// updatable service; each in order of addition. An error raised by a service ends the walk and
  /// reaches the caller unchanged.
  void RestartServices();
  void DisableServices();
  void UpdateServices();

  /// The one service that is a T (the class, a subclass, or an implementer of interface T). None:
  /// logs "Service of type {0} could not be found!" under "Core" and returns null. More than one:
  /// raises InvalidOperationError. The pointer is valid while the locator lives.
  template <class T>
  [[nodiscard]] T* GetService() const {
    T* found = nullptr;
    for (const auto& service : services_) {
      if (T* match = dynamic_cast<T*>(service.get())) {
        if (found != nullptr) ThrowMoreThanOne();
        found = match;
      }
    }
    if (found == nullptr) ReportMissing(typeid(T));
    return found;
  }

  /// The services in order of addition (for inspection).
  [[nodiscard]] std::vector<IVelmoraService*> Services() const;
  [[nodiscard]] size_t UpdatableCount() const { return updatable_.size(); }

 private:
  [[noreturn]] static void ThrowMoreThanOne();
  static void ReportMissing(const std::type_info& type);
  static void CheckUnchanged(uint64_t before, uint64_t now);

  std::vector<std::shared_ptr<IVelmoraService>> services_;
  std::vector<IUpdatable*> updatable_;
  // Bumped by every real addition to the list; a walk compares them after each call it makes.
  uint64_t servicesVersion_ = 0;
  uint64_t updatableVersion_ = 0;
};

/// The error that ends the Core's initialisation when a service fails to initialise.
class ServiceInitializeError : public std::runtime_error, public std::nested_exception {
 public:
  explicit ServiceInitializeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velmora
