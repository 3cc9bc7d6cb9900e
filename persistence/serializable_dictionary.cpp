/*
 * Writes a string dictionary as XML straight through the writer, one item element with its key and
 * value per entry, without building a document for the plain type.
 */
#include "persistence/serializable_dictionary.h"

#include <typeinfo>

namespace velmora {

void XmlForm<SerializableDictionary<std::string, std::string>>::WriteText(const Dictionary& value,
                                                                          XmlTextWriter& writer) {
  const std::string root = RootName();
  // A derived type goes through its own WriteXml into a document whose bytes are copied in.
  if (typeid(value) != typeid(Dictionary)) {
    pugi::xml_document doc;
    value.WriteXml(doc.append_child(root.c_str()));
    std::vector<uint8_t> bytes;
    XmlUtility::WriteDocument(doc, bytes);
    writer.Raw(bytes);
    return;
  }
  if (value.empty()) return writer.Empty(root);
  writer.Open(root);
  for (const auto& [key, text] : value) {
    writer.Open("item");
    writer.Open("key");
    writer.Element("string", key);
    writer.Close("key");
    writer.Open("value");
    writer.Element("string", text);
    writer.Close("value");
    writer.Close("item");
  }
  writer.Close(root);
}

}  // namespace velmora
