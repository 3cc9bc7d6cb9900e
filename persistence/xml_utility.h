#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <pugixml.hpp>

#include "persistence/registry_xml.h"

namespace velmora {

/// XmlForm<T> says how a value of T is written as one XML element and read back. Specialisations
/// give:
///   static std::string RootName();
///     the element name of T ("SaveDataWrapper");
///   static void Write(const T& value, pugi::xml_node e);
///     fills the already named element `e`;
///   static bool Read(pugi::xml_node e, T& value);
///     false (or a throw) when `e` is malformed.
/// Built-in forms: std::string ("string"), int32_t ("int"), int64_t ("long"), bool ("boolean"),
/// float ("float"), double ("double"), SaveDataWrapper, SerializableDictionary. Every other class
/// type uses the fields it declares in the type registry (registry_xml.h); an unregistered type
/// fails at run time (serialising logs an error and gives nothing, deserialising gives the
/// default).
template <class T, class Enable = void>
struct XmlForm {
  static_assert(std::is_class_v<T>, "no XML form for this type");
  static std::string RootName() { return registry_xml::RootName(typeid(T)); }
  static void Write(const T& value, pugi::xml_node e) {
    registry_xml::WriteRecord(typeid(T), &value, e);
  }
  static bool Read(pugi::xml_node e, T& value) {
    return registry_xml::ReadRecord(typeid(T), &value, e);
  }
};

template <class T>
concept XmlSerializable = requires(const T& value, T& out, pugi::xml_node element) {
  { XmlForm<T>::RootName() } -> std::convertible_to<std::string>;
  XmlForm<T>::Write(value, element);
  { XmlForm<T>::Read(element, out) } -> std::same_as<bool>;
};

/// Writes the XML object form straight into bytes, for the forms whose layout is fixed (the
/// envelope and the text dictionary): the same text pugixml writes with XmlUtility's settings,
/// without building a document first. Escapes as pugixml does: &amp; &lt; &gt;. A text that XML 1.0
/// cannot hold (see XmlUtility::IsXmlText) is written as Base64 with the attribute
/// encoding="base64", as SetElementText does.
class XmlTextWriter {
 public:
  explicit XmlTextWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Open(std::string_view name);                            // <name> on its own line
  void Close(std::string_view name);                           // </name> on its own line
  void Empty(std::string_view name);                           // <name />
  void Element(std::string_view name, std::string_view text);  // <name>text</name>, or <name />
  void Raw(const std::vector<uint8_t>& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }

 private:
  void Indent();
  void Append(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }
  std::vector<uint8_t>& out_;
  int depth_ = 0;
};

/// A form may also write itself directly, the whole element with its root:
///   static void WriteText(const T& value, XmlTextWriter& writer);
template <class T>
concept XmlWritesText = requires(const T& value, XmlTextWriter& writer) {
  XmlForm<T>::WriteText(value, writer);
};

/// Writes and reads the XML object form: root element named after the type, one child element per
/// field in declaration order, tab indentation, one element per line ("\n" line breaks), no XML
/// declaration, no namespace attributes, UTF-8. Reading accepts fragments (several top-level
/// nodes), leading white space and a byte-order mark.
class XmlUtility {
 public:
  /// pugixml writer flags and indentation used for every document.
  static constexpr unsigned XML_SETTINGS = pugi::format_indent | pugi::format_no_declaration;
  static constexpr const char* XML_INDENT = "\t";
  /// No namespace declarations are written: the only namespace is the empty one.
  static constexpr std::string_view XML_NAMESPACES = "";

  /// Appends `obj`'s XML form to `file`.
  template <XmlSerializable T>
  static void ObjectToXMLStream(const T& obj, std::vector<uint8_t>& file) {
    if constexpr (XmlWritesText<T>) {
      XmlTextWriter writer(file);
      XmlForm<T>::WriteText(obj, writer);
      return;
    }
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(XmlForm<T>::RootName().c_str());
    XmlForm<T>::Write(obj, root);
    WriteDocument(doc, file);
  }

  /// Parses `ms` as an XML fragment into `reader`; false when it is not well-formed.
  [[nodiscard]] static bool CreateXmlReader(std::span<const uint8_t> ms,
                                            pugi::xml_document& reader);
  /// The same, parsing inside `ms` without a copy; `ms` must outlive `reader` and is changed.
  [[nodiscard]] static bool CreateXmlReaderInPlace(std::vector<uint8_t>& ms,
                                                   pugi::xml_document& reader);

  /// Finds the first element, in document order, named like T's root and reads it into `ret`.
  /// Returns false, leaving `ret` unchanged, when there is none or it does not read as a T.
  template <XmlSerializable T>
  [[nodiscard]] static bool DeserializeXML(T& ret, const pugi::xml_document& reader) {
    const std::string rootName = XmlForm<T>::RootName();
    pugi::xml_node found = FindElement(reader, rootName);
    if (!found) return false;
    T value{};
    if (!XmlForm<T>::Read(found, value)) return false;
    ret = std::move(value);
    return true;
  }
  template <XmlSerializable T>
  [[nodiscard]] static bool DeserializeXML(T& ret, std::span<const uint8_t> stream) {
    pugi::xml_document reader;
    return CreateXmlReader(stream, reader) && DeserializeXML(ret, reader);
  }

  static void WriteDocument(const pugi::xml_document& doc, std::vector<uint8_t>& out);
  /// The first element named `name` in document order, or an empty node.
  [[nodiscard]] static pugi::xml_node FindElement(const pugi::xml_node& parent,
                                                  std::string_view name);
  /// Whether `text` is well-formed UTF-8 made only of characters that XML 1.0 allows in element
  /// text (no NUL or other control characters but tab, line feed and carriage return, no
  /// surrogates, U+FFFE or U+FFFF).
  [[nodiscard]] static bool IsXmlText(std::string_view text);
  /// The concatenated text and CDATA children of `element`; for an element marked
  /// encoding="base64", the bytes its Base64 text carries.
  [[nodiscard]] static std::string ElementText(const pugi::xml_node& element);
  /// Gives `element` the text child `text`; an empty text adds none (the element reads <name />).
  /// A text that XML 1.0 cannot hold goes in as Base64, with the attribute encoding="base64", so
  /// that every byte comes back and the document stays well-formed for any XML reader.
  static void SetElementText(pugi::xml_node element, std::string_view text);
  /// The element children of `element`, skipping text, comments and processing instructions.
  [[nodiscard]] static std::vector<pugi::xml_node> ChildElements(const pugi::xml_node& element);
};

/// Primitive forms. kTypeName is the type's name in generic type names
/// (SerializableDictionaryOf...).
template <>
struct XmlForm<std::string> {
  static constexpr std::string_view kTypeName = "String";
  static std::string RootName() { return "string"; }
  static void Write(const std::string& value, pugi::xml_node e);
  static bool Read(pugi::xml_node e, std::string& value);
};
template <>
struct XmlForm<int32_t> {
  static constexpr std::string_view kTypeName = "Int32";
  static std::string RootName() { return "int"; }
  static void Write(int32_t value, pugi::xml_node e);
  static bool Read(pugi::xml_node e, int32_t& value);
};
template <>
struct XmlForm<int64_t> {
  static constexpr std::string_view kTypeName = "Int64";
  static std::string RootName() { return "long"; }
  static void Write(int64_t value, pugi::xml_node e);
  static bool Read(pugi::xml_node e, int64_t& value);
};
template <>
struct XmlForm<bool> {
  static constexpr std::string_view kTypeName = "Boolean";
  static std::string RootName() { return "boolean"; }
  static void Write(bool value, pugi::xml_node e);
  static bool Read(pugi::xml_node e, bool& value);
};
template <>
struct XmlForm<float> {
  static constexpr std::string_view kTypeName = "Single";
  static std::string RootName() { return "float"; }
  static void Write(float value, pugi::xml_node e);
  static bool Read(pugi::xml_node e, float& value);
};
template <>
struct XmlForm<double> {
  static constexpr std::string_view kTypeName = "Double";
  static std::string RootName() { return "double"; }
  static void Write(double value, pugi::xml_node e);
  static bool Read(pugi::xml_node e, double& value);
};

}  // namespace velmora
