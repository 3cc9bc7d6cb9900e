/*
 * Builds envelopes from handlers and converts them to and from XML. Write fills a pugixml node and
 * WriteText streams text; both put data before version and leave absent data out, so a change to
 * one has to be made in the other.
 */
#include "persistence/save_data_wrapper.h"

#include "persistence/number_text.h"
#include "persistence/save_data_handler.h"
#include "persistence/save_data_wrapper_xml.h"

namespace velmora {

SaveDataWrapper::SaveDataWrapper(ISaveDataHandler& dataHandler, bool resetDirty)
    : data(dataHandler.GetSaveData()), version(dataHandler.SaveDataVersion()) {
  // Cleared only after the content has been taken, so a GetSaveData that throws leaves the block
  // dirty.
  if (resetDirty) dataHandler.SetIsDirtySaveData(false);
}

void XmlForm<SaveDataWrapper>::Write(const SaveDataWrapper& value, pugi::xml_node e) {
  if (value.data) XmlForm<std::string>::Write(*value.data, e.append_child("data"));
  XmlForm<int32_t>::Write(value.version, e.append_child("version"));
}

void XmlForm<SaveDataWrapper>::WriteText(const SaveDataWrapper& value, XmlTextWriter& writer) {
  writer.Open("SaveDataWrapper");
  if (value.data) writer.Element("data", *value.data);
  writer.Element("version", std::to_string(value.version));
  writer.Close("SaveDataWrapper");
}

bool XmlForm<SaveDataWrapper>::Read(pugi::xml_node e, SaveDataWrapper& value) {
  // Members may come in any order; unknown ones are ignored and missing ones keep their defaults.
  for (const pugi::xml_node& child : XmlUtility::ChildElements(e)) {
    const std::string_view name = child.name();
    if (name == "data") {
      std::string text;
      XmlForm<std::string>::Read(child, text);
      // The element's presence alone makes data present, so an empty text stays distinct from
      // absent data.
      value.data = std::move(text);
    } else if (name == "version") {
      // On failure value may already hold the new data, so it should not be used after a false
      // result.
      if (!XmlForm<int32_t>::Read(child, value.version)) return false;
    }
  }
  return true;
}

}  // namespace velmora
