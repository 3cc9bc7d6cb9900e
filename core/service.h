#pragma once
// The contracts every framework service implements, and the factory that creates one.

#include <memory>

#include "engine/scriptable_object.h"

namespace velmora {

/// A long-lived framework feature, created and driven by the Core. Main thread only.
class IVelmoraService {
 public:
  virtual ~IVelmoraService() = default;

  /// Start the service. Called once per Core initialisation, in the order the services were added;
  /// an error escaping it ends the Core's initialisation.
  virtual void Initialize() = 0;

  /// Stop the service at shutdown.
  virtual void Disable() = 0;

  /// Whether the service is ready for use.
  [[nodiscard]] virtual bool IsInitialized() const = 0;
};

/// A service that wants a step every frame while the Core runs.
class IUpdatable {
 public:
  virtual ~IUpdatable() = default;
  virtual void Update() = 0;
};

/// A service that takes part in a Core restart.
class IRestartable {
 public:
  virtual ~IRestartable() = default;
  virtual void Restart() = 0;
};

/// A configuration asset that makes one service; the Core's creator list gives creation order.
///
/// Ownership: a creator may hand out a new object (the locator then shares ownership of it) or an
/// object it keeps owning, such as itself (a non-owning pointer, see Borrow); borrowed services
/// must outlive the locator, which holds for configuration assets since they live for the whole
/// process.
class ServiceCreator : public engine::ScriptableObject {
 public:
  [[nodiscard]] virtual std::shared_ptr<IVelmoraService> CreateService() = 0;

  /// A shared pointer that does not own `service`.
  [[nodiscard]] static std::shared_ptr<IVelmoraService> Borrow(IVelmoraService& service) {
    return std::shared_ptr<IVelmoraService>(std::shared_ptr<IVelmoraService>(), &service);
  }
};

}  // namespace velmora
