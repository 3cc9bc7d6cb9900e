#include "persistence/serialization_utility.h"

// MD5() is marked deprecated in favour of EVP since OpenSSL 3.0 but stays in its interface; see
// GetMD5 for why it is used.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <stdexcept>

#include "devlog/dev_log.h"
#include "persistence/zip_utility.h"

namespace velmora {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, 64 for '=', 65 for skipped white space, 66 for anything else.
constexpr uint8_t kPad = 64, kSpace = 65, kInvalid = 66;
struct DecodeTable {
  uint8_t value[256];
  constexpr DecodeTable() : value() {
    for (auto& v : value) v = kInvalid;
    for (int i = 0; i < 64; ++i)
      value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    value[static_cast<uint8_t>('=')] = kPad;
    for (char c : {' ', '\t', '\n', '\r', '\f', '\v'}) value[static_cast<uint8_t>(c)] = kSpace;
  }
};
constexpr DecodeTable kDecode;

}  // namespace

// Own Base64 rather than EVP_EncodeBlock/EVP_DecodeBlock: the decoder must reject bad padding and
// misplaced '=' exactly, and EVP_DecodeBlock reports padding bytes as data.
std::string SerializationUtility::ToStringBase64(std::span<const uint8_t> buffer) {
  std::string out;
  out.resize((buffer.size() + 2) / 3 * 4);
  std::size_t o = 0, i = 0;
  for (; i + 3 <= buffer.size(); i += 3) {
    const uint32_t v = (uint32_t{buffer[i]} << 16) | (uint32_t{buffer[i + 1]} << 8) | buffer[i + 2];
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = kAlphabet[v & 63];
  }
  const std::size_t rest = buffer.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t{buffer[i]} << 16;
    if (rest == 2) v |= uint32_t{buffer[i + 1]} << 8;
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> SerializationUtility::FromStringBase64(std::string_view data) {
  std::vector<uint8_t> out(data.size() / 4 * 3 + 3);
  std::size_t o = 0;
  std::size_t i = 0;
  // Fast path: whole groups of four alphabet characters.
  const auto* in = reinterpret_cast<const uint8_t*>(data.data());
  for (; i + 4 <= data.size(); i += 4) {
    const uint32_t a = kDecode.value[in[i]], b = kDecode.value[in[i + 1]],
                   c = kDecode.value[in[i + 2]], d = kDecode.value[in[i + 3]];
    if ((a | b | c | d) >= 64) break;
    const uint32_t bits = (a << 18) | (b << 12) | (c << 6) | d;
    out[o++] = static_cast<uint8_t>(bits >> 16);
    out[o++] = static_cast<uint8_t>(bits >> 8);
    out[o++] = static_cast<uint8_t>(bits);
  }
  // The rest, one character at a time: white space, padding and errors.
  uint32_t quad[4];
  int filled = 0;
  int padding = 0;
  bool ended = false;  // a padded group was read: only white space may follow
  for (; i < data.size(); ++i) {
    const uint8_t v = kDecode.value[in[i]];
    if (v == kSpace) continue;
    if (v == kInvalid || ended) return std::nullopt;
    if (v == kPad) {
      // '=' may only fill the third and fourth places of the last group.
      if (filled < 2) return std::nullopt;
      ++padding;
      quad[filled++] = 0;
    } else {
      if (padding > 0) return std::nullopt;
      quad[filled++] = v;
    }
    if (filled == 4) {
      const uint32_t bits = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
      if (o + 3 > out.size()) out.resize(o + 3);
      out[o++] = static_cast<uint8_t>(bits >> 16);
      if (padding < 2) out[o++] = static_cast<uint8_t>(bits >> 8);
      if (padding < 1) out[o++] = static_cast<uint8_t>(bits);
      filled = 0;
      ended = padding > 0;
    }
  }
  if (filled != 0) return std::nullopt;
  out.resize(o);
  return out;
}

std::array<uint8_t, 16> SerializationUtility::GetMD5(std::span<const uint8_t> data) {
  // The one-shot digest function rather than EVP: the first EVP fetch of a process loads and
  // indexes the whole default provider (and reads its configuration file), several times the cost
  // of the compressed save whose comment this digest is.
  std::array<uint8_t, 16> digest{};
  static_assert(MD5_DIGEST_LENGTH == 16);
  if (MD5(data.data(), data.size(), digest.data()) == nullptr)
    throw std::runtime_error("MD5 digest failed");
  return digest;
}

std::string SerializationUtility::GetMD5asBase64(std::span<const uint8_t> buffer) {
  return ToStringBase64(GetMD5(buffer));
}

std::vector<uint8_t> SerializationUtility::FinishSerialization(std::vector<uint8_t> xml,
                                                               bool compress,
                                                               const AesCipher* encryption) {
  try {
    ZipUtility::HandleCompression(compress, xml);
    AESEncryption::EncryptStream(xml, encryption);
    return xml;
  } catch (const std::exception& e) {
    LogSerializationError(e);
    return {};
  }
}

std::optional<std::vector<uint8_t>> SerializationUtility::OpenBytes(std::vector<uint8_t> data,
                                                                    bool compressed,
                                                                    const AesCipher* encryption,
                                                                    std::size_t maxBytes) {
  if (encryption != nullptr) {
    std::optional<std::vector<uint8_t>> plain = AESEncryption::Decrypt(data, encryption);
    if (!plain) return std::nullopt;
    data = std::move(*plain);
  }
  if (!compressed) return data;
  std::vector<uint8_t> output;
  if (!ZipUtility::UnzipBytes(output, data, ZipUtility::InflationLimit(data.size(), maxBytes)))
    return std::nullopt;
  return output;
}

void SerializationUtility::LogSerializationError(const std::exception& error) {
  DevLog::LogError("Serialization", std::string("Error on Serialization: ") + error.what());
  DevLog::LogException("Serialization", error);
}

}  // namespace velmora
