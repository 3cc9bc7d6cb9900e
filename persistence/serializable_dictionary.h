#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "devlog/dev_log.h"
#include "persistence/xml_utility.h"

namespace velmora {

/// A dictionary that keeps insertion order and writes and reads its own XML form: inside the root
/// element one <item> per entry, in order, holding <key> with the key's XML form and <value> with
/// the value's XML form. The root element is "SerializableDictionaryOf" + key type name + value
/// type name (SerializableDictionaryOfStringString for text to text). Replacing a value keeps the
/// entry's place.
template <class TKey, class TValue>
class SerializableDictionary {
 public:
  using value_type = std::pair<TKey, TValue>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  SerializableDictionary() = default;
  SerializableDictionary(std::initializer_list<value_type> entries) {
    for (const auto& [key, value] : entries) Set(key, value);
  }
  SerializableDictionary(const SerializableDictionary&) = default;
  SerializableDictionary(SerializableDictionary&&) noexcept = default;
  SerializableDictionary& operator=(const SerializableDictionary&) = default;
  SerializableDictionary& operator=(SerializableDictionary&&) noexcept = default;
  virtual ~SerializableDictionary() = default;

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] const_iterator begin() const { return entries_.begin(); }
  [[nodiscard]] const_iterator end() const { return entries_.end(); }

  [[nodiscard]] bool Contains(const TKey& key) const { return index_.contains(key); }
  /// The value under `key`, or nullptr.
  [[nodiscard]] const TValue* Find(const TKey& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  /// Adds or replaces.
  void Set(const TKey& key, TValue value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }
  /// Adds a new entry; throws std::invalid_argument when the key is already present.
  void Add(const TKey& key, TValue value) {
    if (Contains(key))
      throw std::invalid_argument("An item with the same key has already been added.");
    Set(key, std::move(value));
  }
  void Clear() {
    entries_.clear();
    index_.clear();
  }

  friend bool operator==(const SerializableDictionary& a, const SerializableDictionary& b) {
    return a.entries_ == b.entries_;
  }

  /// Writes the items into the (already named) root element, then WriteMoreXML. Errors are logged
  /// as "[SDIC] Write Exception ..." and end the writing.
  void WriteXml(pugi::xml_node writer) const {
    try {
      for (const auto& [key, value] : entries_) {
        pugi::xml_node item = writer.append_child("item");
        pugi::xml_node keyNode =
            item.append_child("key").append_child(XmlForm<TKey>::RootName().c_str());
        XmlForm<TKey>::Write(key, keyNode);
        pugi::xml_node valueNode =
            item.append_child("value").append_child(XmlForm<TValue>::RootName().c_str());
        XmlForm<TValue>::Write(value, valueNode);
      }
      WriteMoreXML(writer);
    } catch (const std::exception& e) {
      DevLog::LogError("", std::string("[SDIC] Write Exception ") + e.what());
    }
  }

  /// Reads the items of the root element `reader` and adds them, then ReadMoreXML. Reading stops at
  /// the first element that is not an <item>. A malformed item or a repeated key is logged as
  /// "[SDIC] Read Exception ..." and ends the reading; the entries read so far stay.
  void ReadXml(pugi::xml_node reader) {
    try {
      for (const pugi::xml_node& item : XmlUtility::ChildElements(reader)) {
        if (std::string_view(item.name()) != "item") break;
        const auto parts = XmlUtility::ChildElements(item);
        if (parts.size() != 2 || std::string_view(parts[0].name()) != "key" ||
            std::string_view(parts[1].name()) != "value") {
          throw std::runtime_error("an <item> must hold exactly <key> and <value>");
        }
        TKey key{};
        TValue value{};
        ReadPart(parts[0], key);
        ReadPart(parts[1], value);
        Add(key, std::move(value));
      }
      ReadMoreXML(reader);
    } catch (const std::exception& e) {
      DevLog::LogError("", std::string("[SDIC] Read Exception ") + e.what());
    }
  }

  /// No schema.
  [[nodiscard]] std::nullptr_t GetSchema() const { return nullptr; }

 protected:
  // Hooks for subclasses that store more than the items; the base does nothing.
  virtual void WriteMoreXML(pugi::xml_node /*writer*/) const {}
  virtual void ReadMoreXML(pugi::xml_node /*reader*/) {}

 private:
  template <class T>
  static void ReadPart(const pugi::xml_node& part, T& out) {
    const auto inner = XmlUtility::ChildElements(part);
    if (inner.size() != 1 || inner[0].name() != XmlForm<T>::RootName()) {
      throw std::runtime_error(std::string("<") + part.name() + "> must hold one <" +
                               XmlForm<T>::RootName() + ">");
    }
    if (!XmlForm<T>::Read(inner[0], out)) {
      throw std::runtime_error(std::string("<") + part.name() + "> holds an unreadable value");
    }
  }

  std::vector<value_type> entries_;
  std::unordered_map<TKey, std::size_t> index_;
};

template <class TKey, class TValue>
struct XmlForm<SerializableDictionary<TKey, TValue>> {
  static std::string RootName() {
    return std::string("SerializableDictionaryOf") + std::string(XmlForm<TKey>::kTypeName) +
           std::string(XmlForm<TValue>::kTypeName);
  }
  static void Write(const SerializableDictionary<TKey, TValue>& value, pugi::xml_node e) {
    value.WriteXml(e);
  }
  static bool Read(pugi::xml_node e, SerializableDictionary<TKey, TValue>& value) {
    value.ReadXml(e);
    return true;
  }
};

/// The text-to-text dictionary of the save game writes itself directly; a subclass, which may add
/// its own XML, goes through WriteXml.
template <>
struct XmlForm<SerializableDictionary<std::string, std::string>> {
  using Dictionary = SerializableDictionary<std::string, std::string>;
  static std::string RootName() { return "SerializableDictionaryOfStringString"; }
  static void Write(const Dictionary& value, pugi::xml_node e) { value.WriteXml(e); }
  static bool Read(pugi::xml_node e, Dictionary& value) {
    value.ReadXml(e);
    return true;
  }
  static void WriteText(const Dictionary& value, XmlTextWriter& writer);
};

/// The text-to-text dictionary the secure storage keeps.
using StringDictionary = SerializableDictionary<std::string, std::string>;

}  // namespace velmora
