/*
 * Builds the service list from the creators and runs each life-cycle step over it in order of
 * addition. AddService is the single way in: it drops duplicates, files updatable services in a
 * second list and raises a version counter for each list that grew. Every walk remembers the
 * counter of its list and compares it after each call, so an addition made by a service ends the
 * walk with an error.
 */
#include "core/service_locator.h"

#include <algorithm>
#include <string>

#include "core/type_name.h"
#include "devlog/dev_log.h"
#include "platform/errors/errors.h"

namespace velmora {

ServiceLocator::ServiceLocator(std::span<ServiceCreator* const> serviceCreators) {
  for (ServiceCreator* creator : serviceCreators) {
    if (creator == nullptr) throw platform::ArgumentNoneError("serviceCreators");
    std::shared_ptr<IVelmoraService> service = creator->CreateService();
    if (!service) {
      // typeid on the dereferenced creator yields its run-time class, so the message names the
      // concrete creator and not ServiceCreator.
      throw platform::ArgumentNoneError(
          "service", "Service creator " + ShortTypeName(typeid(*creator)) + " created no service.");
    }
    AddService(std::move(service));
  }
}

void ServiceLocator::AddService(std::shared_ptr<IVelmoraService> service) {
  if (!service) throw platform::ArgumentNoneError("service");
  // Compares object addresses, not shared pointers: borrowing one service twice gives two
  // unrelated shared pointers to the same address, which still count as one service.
  const bool held = std::any_of(services_.begin(), services_.end(),
                                [&](const auto& s) { return s.get() == service.get(); });
  // Leaves before the counters change, so adding a held service again during a walk does not end
  // it.
  if (held) return;
  // Must come before the move below, which empties `service`. The raw pointer stays valid because
  // services_ holds the object and never drops it.
  if (auto* updatable = dynamic_cast<IUpdatable*>(service.get())) {
    updatable_.push_back(updatable);
    ++updatableVersion_;
  }
  services_.push_back(std::move(service));
  ++servicesVersion_;
}

void ServiceLocator::CheckUnchanged(uint64_t before, uint64_t now) {
  if (before != now) {
    throw platform::InvalidOperationError(
        "Collection was modified; enumeration operation may not execute.");
  }
}

// The walks index their lists: a service added during a call may reallocate the list, and the walk
// must still be able to report that instead of reading freed memory.

void ServiceLocator::Initialize() {
  // With three services the counter is 3. If the second one adds a fourth while initialising, the
  // counter becomes 4, the check after that call throws, and neither the third nor the fourth is
  // initialised by this walk.
  const uint64_t version = servicesVersion_;
  for (size_t i = 0; i < services_.size(); ++i) {
    IVelmoraService* service = services_[i].get();
    try {
      service->Initialize();
      // Inside the try block, so a list change is also reported as a ServiceInitializeError that
      // names the service which caused it.
      CheckUnchanged(version, servicesVersion_);
    } catch (...) {
      // Thrown from within the handler because std::nested_exception captures the exception being
      // handled at construction; that is how the cause gets attached.
      throw ServiceInitializeError("Core Service failed to initialize: " +
                                   ShortTypeName(typeid(*service)));
    }
  }
}

void ServiceLocator::RestartServices() {
  const uint64_t version = servicesVersion_;
  for (size_t i = 0; i < services_.size(); ++i) {
    if (auto* restartable = dynamic_cast<IRestartable*>(services_[i].get())) {
      restartable->Restart();
      CheckUnchanged(version, servicesVersion_);
    }
  }
}

void ServiceLocator::DisableServices() {
  const uint64_t version = servicesVersion_;
  for (size_t i = 0; i < services_.size(); ++i) {
    services_[i]->Disable();
    CheckUnchanged(version, servicesVersion_);
  }
}

void ServiceLocator::UpdateServices() {
  const uint64_t version = updatableVersion_;
  for (size_t i = 0; i < updatable_.size(); ++i) {
    updatable_[i]->Update();
    CheckUnchanged(version, updatableVersion_);
  }
}

std::vector<IVelmoraService*> ServiceLocator::Services() const {
  std::vector<IVelmoraService*> result;
  result.reserve(services_.size());
  for (const auto& service : services_) result.push_back(service.get());
  return result;
}

void ServiceLocator::ThrowMoreThanOne() {
  throw platform::InvalidOperationError("Sequence contains more than one matching element");
}

void ServiceLocator::ReportMissing(const std::type_info& type) {
  DevLog::LogError("Core", "Service of type {0} could not be found!", ShortTypeName(type));
}

}  // namespace velmora
