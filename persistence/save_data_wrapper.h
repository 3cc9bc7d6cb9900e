#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

class ISaveDataHandler;

/// The versioned envelope of one save block: the block's content as one text and the format version
/// of the handler that wrote it. Fields are public and in this order; the XML form (root
/// "SaveDataWrapper", children "data" then "version", "data" left out when absent) and the JSON
/// form {"data":"...","version":1} follow that order.
struct SaveDataWrapper {
  std::optional<std::string> data;  // absent when the handler had nothing to write
  int32_t version = 0;

  /// Empty envelope: no data, version 0.
  SaveDataWrapper() = default;
  SaveDataWrapper(std::optional<std::string> data, int32_t version)
      : data(std::move(data)), version(version) {}

  /// Takes the handler's SaveDataVersion and GetSaveData(); clears the handler's dirty flag when
  /// `resetDirty` is true. The handler is only used during the call.
  SaveDataWrapper(ISaveDataHandler& dataHandler, bool resetDirty);

  friend bool operator==(const SaveDataWrapper&, const SaveDataWrapper&) = default;
};

}  // namespace velmora
