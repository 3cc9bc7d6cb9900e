#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmora {

/// AES key material: a 16, 24 or 32 byte key and a 16 byte IV, used in CBC mode with PKCS7 padding.
struct AesCipher {
  std::vector<uint8_t> key;
  std::array<uint8_t, 16> iv{};
};

/// Holds the save game's cipher, built at run time from two configured key texts: `key` is Base64
/// of a scrambled byte string, `unique` a mask text whose ASCII bytes (others become '?') are
/// XOR-ed over it cyclically. The unscrambled bytes are UTF-8 "<Base64 key>|<Base64 IV>".
class AESEncryption {
 public:
  /// The cipher, or nullopt when none was loaded.
  std::optional<AesCipher> encryption;

  /// Builds `encryption` from the two key texts. Returns false (and leaves no cipher) for an empty
  /// key, an empty decoding or unusable key material. Throws std::invalid_argument when `key` is
  /// not Base64.
  [[nodiscard]] bool LoadData(std::string_view key, std::string_view unique);

  /// The loaded cipher or nullptr.
  [[nodiscard]] const AesCipher* Cipher() const { return encryption ? &*encryption : nullptr; }

  /// XORs `key` in place with the ASCII bytes of `unique`, cyclically. `unique` must not be empty.
  static void XorKeyBytes(std::span<uint8_t> key, std::string_view unique);

  /// Parses unscrambled key material ("<Base64 key>|<Base64 IV>"); nullopt when it is not usable.
  [[nodiscard]] static std::optional<AesCipher> GetRijndaelKey(std::span<const uint8_t> keyBytes);

  /// CBC with PKCS7: the result is a multiple of 16 bytes, at least 16.
  [[nodiscard]] static std::vector<uint8_t> Encrypt(std::span<const uint8_t> plainTextBytes,
                                                    const AesCipher& symmetricKey);

  /// Returns the input unchanged when `symmetricKey` is null; nullopt on a length or padding error.
  [[nodiscard]] static std::optional<std::vector<uint8_t>> Decrypt(
      std::span<const uint8_t> encryptedData, const AesCipher* symmetricKey);

  /// Replaces the stream's bytes by their cipher text; nothing when `encryption` is null.
  static void EncryptStream(std::vector<uint8_t>& ms, const AesCipher* encryption);

  /// The inverse of the unscrambling above: the `key` text that LoadData turns back into `cipher`
  /// with the mask `unique`. For tools that generate key texts; the game never calls it.
  [[nodiscard]] static std::string ScrambleKeyText(const AesCipher& cipher,
                                                   std::string_view unique);
};

}  // namespace velmora
