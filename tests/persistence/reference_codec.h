#pragma once

#include <openssl/evp.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "persistence/aes_encryption.h"
#include "persistence/serialization_utility.h"

namespace velmora::testing {

// Inflates a whole GZip stream (up to 16 MiB of output) with zlib directly, independently of
// ZipUtility.
inline std::optional<std::vector<uint8_t>> ReferenceGunzip(const std::vector<uint8_t>& gz) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return std::nullopt;
  std::vector<uint8_t> out(std::size_t{1} << 24);
  zs.next_in = const_cast<Bytef*>(gz.data());
  zs.avail_in = static_cast<uInt>(gz.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

// Opens a stored slot text with zlib and OpenSSL directly, independently of the pipeline under
// test: Base64 -> AES-128-CBC/PKCS7 (when a cipher is given) -> gunzip (when compressed) -> XML
// text.
inline std::optional<std::string> ReferenceOpen(const std::string& stored, const AesCipher* cipher,
                                                bool compressed) {
  auto bytes = SerializationUtility::FromStringBase64(stored);
  if (!bytes) return std::nullopt;
  if (cipher != nullptr) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<uint8_t> plain(bytes->size() + 16);
    int n = 0, last = 0;
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, cipher->key.data(),
                                       cipher->iv.data()) == 1 &&
                    EVP_DecryptUpdate(ctx, plain.data(), &n, bytes->data(),
                                      static_cast<int>(bytes->size())) == 1 &&
                    EVP_DecryptFinal_ex(ctx, plain.data() + n, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    plain.resize(static_cast<std::size_t>(n + last));
    *bytes = std::move(plain);
  }
  if (compressed) {
    auto inflated = ReferenceGunzip(*bytes);
    if (!inflated) return std::nullopt;
    *bytes = std::move(*inflated);
  }
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace velmora::testing
