#include "persistence/aes_encryption.h"

// The block functions are marked deprecated in favour of EVP since OpenSSL 3.0 but stay in its
// interface; see RunCipher for why they are used.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/crypto.h>

#include <array>

#include <memory>
#include <stdexcept>
#include <string>

#include "persistence/serialization_utility.h"

namespace velmora {
namespace {

bool SupportedKeyLength(std::size_t keyLength) {
  return keyLength == 16 || keyLength == 24 || keyLength == 32;
}

constexpr std::size_t kBlock = 16;

// One CBC pass with PKCS7 padding. nullopt on any failure, including bad padding. OpenSSL's block
// functions rather than EVP: the first EVP cipher of a process loads and indexes the whole
// default provider, which cost the game's start about a quarter of its instructions to decrypt a
// save of a few hundred bytes.
std::optional<std::vector<uint8_t>> RunCipher(std::span<const uint8_t> input,
                                              const AesCipher& cipher, bool encrypt) {
  const int bits = static_cast<int>(cipher.key.size() * 8);
  if (!SupportedKeyLength(cipher.key.size())) return std::nullopt;
  AES_KEY key;
  if ((encrypt ? AES_set_encrypt_key(cipher.key.data(), bits, &key)
               : AES_set_decrypt_key(cipher.key.data(), bits, &key)) != 0) {
    return std::nullopt;
  }
  // The block function advances the chaining value it is given.
  std::array<uint8_t, kBlock> iv = cipher.iv;
  std::vector<uint8_t> out;
  if (encrypt) {
    const std::size_t pad = kBlock - input.size() % kBlock;
    out.assign(input.begin(), input.end());
    out.insert(out.end(), pad, static_cast<uint8_t>(pad));
    AES_cbc_encrypt(out.data(), out.data(), out.size(), &key, iv.data(), AES_ENCRYPT);
    OPENSSL_cleanse(&key, sizeof key);
  } else {
    if (input.empty() || input.size() % kBlock != 0) return std::nullopt;
    out.resize(input.size());
    AES_cbc_encrypt(input.data(), out.data(), input.size(), &key, iv.data(), AES_DECRYPT);
    OPENSSL_cleanse(&key, sizeof key);
    const std::size_t pad = out.back();
    if (pad == 0 || pad > kBlock) return std::nullopt;
    for (std::size_t i = out.size() - pad; i < out.size(); ++i)
      if (out[i] != pad) return std::nullopt;
    out.resize(out.size() - pad);
  }
  return out;
}

// The mask bytes: ASCII characters as they are, every other character as '?'. Characters beyond the
// basic plane count twice, as the two UTF-16 units the key texts were first written with.
std::vector<uint8_t> AsciiMask(std::string_view text) {
  std::vector<uint8_t> mask;
  mask.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    std::size_t length = 1;
    int units = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      units = 2;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    }
    bool valid = lead < 0x80 || (length > 1 && i + length <= text.size());
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
    }
    if (lead < 0x80) {
      mask.push_back(lead);
    } else if (valid) {
      mask.insert(mask.end(), units, '?');
    } else {
      mask.push_back('?');
      length = 1;
    }
    i += length;
  }
  return mask;
}

}  // namespace

bool AESEncryption::LoadData(std::string_view key, std::string_view unique) {
  encryption.reset();
  if (key.empty()) return false;
  std::optional<std::vector<uint8_t>> keyBytes = SerializationUtility::FromStringBase64(key);
  if (!keyBytes) throw std::invalid_argument("The encryption key text is not valid Base64.");
  if (keyBytes->empty()) return false;
  if (unique.empty()) return false;
  XorKeyBytes(*keyBytes, unique);
  encryption = GetRijndaelKey(*keyBytes);
  return encryption.has_value();
}

void AESEncryption::XorKeyBytes(std::span<uint8_t> key, std::string_view unique) {
  const std::vector<uint8_t> mask = AsciiMask(unique);
  if (mask.empty()) throw std::invalid_argument("The key mask text must not be empty.");
  for (std::size_t j = 0; j < key.size(); ++j) key[j] ^= mask[j % mask.size()];
}

std::optional<AesCipher> AESEncryption::GetRijndaelKey(std::span<const uint8_t> keyBytes) {
  const std::string_view text(reinterpret_cast<const char*>(keyBytes.data()), keyBytes.size());
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  std::string_view ivText = text.substr(bar + 1);
  ivText = ivText.substr(0, ivText.find('|'));  // further parts are ignored
  const auto key = SerializationUtility::FromStringBase64(text.substr(0, bar));
  const auto iv = SerializationUtility::FromStringBase64(ivText);
  if (!key || !iv || !SupportedKeyLength(key->size()) || iv->size() != 16) return std::nullopt;
  AesCipher cipher;
  cipher.key = *key;
  std::copy(iv->begin(), iv->end(), cipher.iv.begin());
  return cipher;
}

std::vector<uint8_t> AESEncryption::Encrypt(std::span<const uint8_t> plainTextBytes,
                                            const AesCipher& symmetricKey) {
  std::optional<std::vector<uint8_t>> out = RunCipher(plainTextBytes, symmetricKey, true);
  if (!out) throw std::runtime_error("AES encryption failed");
  return std::move(*out);
}

std::optional<std::vector<uint8_t>> AESEncryption::Decrypt(std::span<const uint8_t> encryptedData,
                                                           const AesCipher* symmetricKey) {
  if (symmetricKey == nullptr)
    return std::vector<uint8_t>(encryptedData.begin(), encryptedData.end());
  if (encryptedData.empty() || encryptedData.size() % 16 != 0) return std::nullopt;
  return RunCipher(encryptedData, *symmetricKey, false);
}

void AESEncryption::EncryptStream(std::vector<uint8_t>& ms, const AesCipher* encryption) {
  if (encryption == nullptr) return;
  ms = Encrypt(ms, *encryption);
}

std::string AESEncryption::ScrambleKeyText(const AesCipher& cipher, std::string_view unique) {
  const std::string material = SerializationUtility::ToStringBase64(cipher.key) + "|" +
                               SerializationUtility::ToStringBase64(cipher.iv);
  std::vector<uint8_t> bytes(material.begin(), material.end());
  XorKeyBytes(bytes, unique);
  return SerializationUtility::ToStringBase64(bytes);
}

}  // namespace velmora
