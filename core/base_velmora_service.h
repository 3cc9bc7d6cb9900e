#pragma once
// BaseVelmoraService: the base from which a framework service is built, in three layers.
//
//   BaseVelmoraService<>                     a configuration asset that is its own creator and
//                                            service, with an initialised flag;
//   BaseVelmoraService<TSettings>            ... plus an edited settings value;
//   BaseVelmoraService<TSettings, TSaveData> ... plus one save-data record that takes part in the
//                                            save game under the service's key.
//
// Because the asset is its own creator, the same object serves again after a Core shutdown and a
// new initialisation. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/service.h"
#include "engine/scriptable_object.h"
#include "persistence/save_data_handler.h"
#include "persistence/save_data_wrapper.h"
#include "persistence/serialization_utility.h"

namespace velmora {

template <class... T>
class BaseVelmoraService;

/// The plain layer.
template <>
class BaseVelmoraService<> : public ServiceCreator, public IVelmoraService {
 public:
  /// The service's key; the third layer uses it as its save-data key and log category.
  [[nodiscard]] virtual std::string ServiceKey() const = 0;

  [[nodiscard]] bool IsInitialized() const override { return isInitialized; }
  void Initialize() override { SetIsInitialized(true); }
  void Disable() override { SetIsInitialized(false); }

  /// The asset itself, not owned by the locator.
  [[nodiscard]] std::shared_ptr<IVelmoraService> CreateService() override { return Borrow(*this); }

 protected:
  virtual void SetIsInitialized(bool value) { isInitialized = value; }

  // A freshly loaded asset starts uninitialised, whatever its file says.
  void Awake() override { isInitialized = false; }

  bool isInitialized = false;
};

/// The settings layer. TSettings is a value (a record, or a pointer to a settings asset).
template <class TSettings>
class BaseVelmoraService<TSettings> : public BaseVelmoraService<> {
 public:
  [[nodiscard]] virtual const TSettings& Settings() const { return settings; }

  /// Replaces the settings through the virtual setter (tests and tools).
  void OverrideSettings(TSettings value) { SetSettings(std::move(value)); }

  /// Edited configuration.
  TSettings settings{};

 protected:
  virtual void SetSettings(TSettings value) { settings = std::move(value); }
};

namespace detail {
/// Registers `handler` with the running Core's save-game manager (base_velmora_service.cpp), so
/// that this header need not see the Core.
void RegisterWithRunningCore(ISaveDataHandler& handler);
void LogUndecodableSaveData(std::string_view serviceKey);
}  // namespace detail

/// The save-data layer. TSaveData is a record with a public parameterless constructor that
/// implements IVelmoraSaveData and is XML-serialisable (registered with its fields).
template <class TSettings, class TSaveData>
class BaseVelmoraService<TSettings, TSaveData> : public BaseVelmoraService<TSettings>,
                                                 public ISaveDataHandler {
  static_assert(std::is_base_of_v<IVelmoraSaveData, TSaveData>,
                "TSaveData must implement IVelmoraSaveData");
  static_assert(std::is_default_constructible_v<TSaveData>,
                "TSaveData needs a parameterless constructor");

 public:
  // Registers with the running Core's save-game manager (which loads or creates the record now when
  // the save game is already loaded, else at its next load), then sets the flag. Needs a running
  // Core.
  void Initialize() override {
    detail::RegisterWithRunningCore(*this);
    BaseVelmoraService<TSettings>::Initialize();
  }

  // The flag is set and a record exists.
  [[nodiscard]] bool IsInitialized() const override {
    return BaseVelmoraService<TSettings>::IsInitialized() && state != nullptr;
  }

  // Drops the record; the flag stays as it was.
  void Disable() override { state.reset(); }

  // 1 unless a service overrides it.
  [[nodiscard]] virtual int32_t ServiceSaveVersion() const { return 1; }

  // ---- ISaveDataHandler ----
  [[nodiscard]] std::string SaveDataKey() const override { return this->ServiceKey(); }
  [[nodiscard]] int32_t SaveDataVersion() const override { return ServiceSaveVersion(); }
  [[nodiscard]] bool IsDirtySaveData() const override { return isDirtySaveData; }
  void SetIsDirtySaveData(bool dirty) override { isDirtySaveData = dirty; }

  void CreateNewSaveData() override {
    state = std::make_unique<TSaveData>();
    state->Initialize(SaveDataHandler());
    SetIsDirtySaveData(true);
  }

  // The record as Base64 of its XML form (no compression, no encryption) when dirty; else none.
  // Also none when there is no record or it cannot be serialised (logged by the serialiser), so
  // that the block already stored is kept instead of being replaced by an empty one.
  [[nodiscard]] std::optional<std::string> GetSaveData() override {
    if (!IsDirtySaveData() || !state) return std::nullopt;
    std::string text = SerializationUtility::SerializeToBase64(*state, false, nullptr);
    if (text.empty()) return std::nullopt;
    return text;
  }

  void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override {
    if (!loaded || IsBlank(loaded->data)) {
      CreateNewSaveData();
      return;
    }
    bool dirty = false;
    if (loaded->version < SaveDataVersion()) {
      state = HandleUpgrade(*loaded);
      dirty = true;
    } else {
      std::optional<TSaveData> decoded = SerializationUtility::DeserializeFromBase64<TSaveData>(
          *loaded->data, std::nullopt, false, nullptr);
      state = decoded ? std::make_unique<TSaveData>(std::move(*decoded)) : nullptr;
    }
    SetIsDirtySaveData(dirty);
    if (state) {
      state->Initialize(SaveDataHandler());
    } else {
      detail::LogUndecodableSaveData(this->ServiceKey());
    }
  }

  void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override {
    LoadSaveDataWrapper(loaded);
  }

 protected:
  // Turns an envelope of an older version into a current record; the base has none.
  virtual std::unique_ptr<TSaveData> HandleUpgrade(const SaveDataWrapper& loaded) {
    (void)loaded;
    return nullptr;
  }

  ISaveDataHandler* SaveDataHandler() { return this; }

  // The current record; none until loaded or created, and again after Disable.
  std::unique_ptr<TSaveData> state;
  bool isDirtySaveData = false;

 private:
  static bool IsBlank(const std::optional<std::string>& text) {
    if (!text) return true;
    for (char c : *text) {
      if (c != ' ' && (c < '\t' || c > '\r')) return false;
    }
    return true;
  }
};

}  // namespace velmora
