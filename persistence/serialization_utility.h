#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/aes_encryption.h"
#include "persistence/save_data_wrapper_xml.h"
#include "persistence/zip_utility.h"
#include "persistence/serializable_dictionary.h"
#include "persistence/xml_utility.h"

namespace velmora {

/// The byte pipeline: object -> XML (UTF-8) -> GZip (optional) -> AES-CBC (optional) -> Base64, and
/// back. Serialising never throws: a failure logs "Error on Serialization: ..." under
/// "Serialization" and gives an empty result. Deserialising never throws and never logs: any
/// failure (bad Base64, wrong key or padding, not GZip, bad XML, no element of T) gives
/// `defaultValue`. Pass nullptr for no cipher. Stateless; safe from any thread.
class SerializationUtility {
 public:
  template <XmlSerializable T>
  [[nodiscard]] static std::vector<uint8_t> SerializeToByteArray(const T& obj, bool compress,
                                                                 const AesCipher* encryption) {
    std::vector<uint8_t> work;
    try {
      XmlUtility::ObjectToXMLStream(obj, work);
    } catch (const std::exception& e) {
      LogSerializationError(e);
      return {};
    }
    return FinishSerialization(std::move(work), compress, encryption);
  }

  template <XmlSerializable T>
  [[nodiscard]] static std::string SerializeToBase64(const T& obj, bool compress = false,
                                                     const AesCipher* encryption = nullptr) {
    return ToStringBase64(SerializeToByteArray(obj, compress, encryption));
  }

  /// `maxBytes` bounds the decompressed XML (see ZipUtility::InflationLimit for the ratio that
  /// applies as well); a text that would inflate past it gives `defaultValue`.
  template <XmlSerializable T>
  [[nodiscard]] static std::optional<T> DeserializeFromByteArray(
      std::span<const uint8_t> serializedData, std::optional<T> defaultValue, bool compressed,
      const AesCipher* encryption, std::size_t maxBytes = ZipUtility::kMaxUnzippedBytes) {
    return DeserializeOwned<T>(std::vector<uint8_t>(serializedData.begin(), serializedData.end()),
                               std::move(defaultValue), compressed, encryption, maxBytes);
  }

  template <XmlSerializable T>
  [[nodiscard]] static std::optional<T> DeserializeFromBase64(
      std::string_view data, std::optional<T> defaultValue = std::nullopt, bool compressed = false,
      const AesCipher* encrypted = nullptr, std::size_t maxBytes = ZipUtility::kMaxUnzippedBytes) {
    if (data.empty()) return defaultValue;
    std::optional<std::vector<uint8_t>> bytes = FromStringBase64(data);
    if (!bytes) return defaultValue;
    return DeserializeOwned<T>(std::move(*bytes), std::move(defaultValue), compressed, encrypted,
                               maxBytes);
  }

  /// Base64 with the standard alphabet and padding, no line breaks (RFC 4648).
  [[nodiscard]] static std::string ToStringBase64(std::span<const uint8_t> buffer);
  /// Strict Base64: ASCII white space is skipped, everything else must be the standard alphabet
  /// with correct padding. nullopt when it is not Base64.
  [[nodiscard]] static std::optional<std::vector<uint8_t>> FromStringBase64(std::string_view data);

  /// MD5 (RFC 1321).
  [[nodiscard]] static std::array<uint8_t, 16> GetMD5(std::span<const uint8_t> data);
  /// Base64 of the MD5: 24 characters.
  [[nodiscard]] static std::string GetMD5asBase64(std::span<const uint8_t> buffer);

  /// The steps after the XML: GZip when `compress`, then encryption when a cipher is given. Logs
  /// and returns empty bytes on failure.
  [[nodiscard]] static std::vector<uint8_t> FinishSerialization(std::vector<uint8_t> xml,
                                                                bool compress,
                                                                const AesCipher* encryption);
  /// The reverse: decrypt when a cipher is given, then decompress when `compressed`. nullopt on
  /// failure, or when the GZip stream inflates past ZipUtility::InflationLimit(size, maxBytes).
  [[nodiscard]] static std::optional<std::vector<uint8_t>> OpenBytes(
      std::vector<uint8_t> data, bool compressed, const AesCipher* encryption,
      std::size_t maxBytes = ZipUtility::kMaxUnzippedBytes);

 private:
  // Deserialises bytes it owns, so that the large buffers are moved along rather than copied.
  template <XmlSerializable T>
  static std::optional<T> DeserializeOwned(std::vector<uint8_t> bytes,
                                           std::optional<T> defaultValue, bool compressed,
                                           const AesCipher* encryption, std::size_t maxBytes) {
    try {
      std::optional<std::vector<uint8_t>> xml =
          OpenBytes(std::move(bytes), compressed, encryption, maxBytes);
      if (!xml) return defaultValue;
      pugi::xml_document reader;  // parses inside *xml, which outlives it
      if (!XmlUtility::CreateXmlReaderInPlace(*xml, reader)) return defaultValue;
      T result{};
      if (!XmlUtility::DeserializeXML(result, reader)) return defaultValue;
      return result;
    } catch (const std::exception&) {
      return defaultValue;
    }
  }

  static void LogSerializationError(const std::exception& error);
};

}  // namespace velmora
