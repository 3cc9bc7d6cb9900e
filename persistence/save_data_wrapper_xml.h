/*
 * Specialises XmlForm for SaveDataWrapper; code that stores envelopes through the XML templates
 * must include it, since a specialisation has to be declared before the first use that would
 * instantiate it.
 */
#pragma once

#include <string>

#include "persistence/save_data_wrapper.h"
#include "persistence/xml_utility.h"

namespace velmora {

/// <SaveDataWrapper><data>text</data><version>1</version></SaveDataWrapper>; absent data is left
/// out.
template <>
struct XmlForm<SaveDataWrapper> {
  static constexpr std::string_view kTypeName = "SaveDataWrapper";
  static std::string RootName() { return "SaveDataWrapper"; }
  static void Write(const SaveDataWrapper& value, pugi::xml_node e);
  static void WriteText(const SaveDataWrapper& value, XmlTextWriter& writer);
  static bool Read(pugi::xml_node e, SaveDataWrapper& value);
};

}  // namespace velmora
