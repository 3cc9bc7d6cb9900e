#include "persistence/aes_encryption.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "persistence/serialization_utility.h"

namespace velmora {
namespace {

const EVP_CIPHER* CipherFor(std::size_t keyLength) {
  switch (keyLength) {
    case 16:
      return EVP_aes_128_cbc();
    case 24:
      return EVP_aes_192_cbc();
    case 32:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
  }
}

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// One CBC pass with PKCS7 padding (EVP's default). nullopt on any failure, including bad padding.
std::optional<std::vector<uint8_t>> RunCipher(std::span<const uint8_t> input,
                                              const AesCipher& cipher, bool encrypt) {
  const EVP_CIPHER* kind = CipherFor(cipher.key.size());
  Context ctx(EVP_CIPHER_CTX_new());
  if (kind == nullptr || !ctx ||
      EVP_CipherInit_ex(ctx.get(), kind, nullptr, cipher.key.data(), cipher.iv.data(),
                        encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  std::vector<uint8_t> out(input.size() + 16);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(written + last));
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
  if (!key || !iv || CipherFor(key->size()) == nullptr || iv->size() != 16) return std::nullopt;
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
