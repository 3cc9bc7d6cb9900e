/*
 * Checks the steps that turn a save object into stored text and back: Base64, MD5, gzip, AES in
 * CBC mode, loading of the scrambled key, and then the pipeline that joins them. Base64, MD5 and
 * AES are held against published vectors and gzip against a second decoder, so that a writer and a
 * reader sharing the same mistake cannot pass by agreeing with each other. Damaged or mismatched
 * input follows, where the tests pin down which failures give an empty result, a default or an
 * exception.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "persistence/aes_encryption.h"
#include "persistence/serialization_utility.h"
#include "persistence/zip_utility.h"
#include "tests/persistence/persistence_fakes.h"
#include "tests/persistence/reference_codec.h"

namespace velmora {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}
std::string Text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Reads two digits per byte, so "2b7e" gives 0x2B, 0x7E. The bound i + 1 < size leaves out an
// unpaired last digit, and empty text gives no bytes.
std::vector<uint8_t> Hex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

TEST(Base64, MatchesTheRfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  // The vectors run through each padding length. "fo" is 16 bits, which need three characters of 6
  // bits, and one "=" fills the group of four; "f" needs two characters and "==".
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(SerializationUtility::ToStringBase64(Bytes(plain)), encoded);
    const auto decoded = SerializationUtility::FromStringBase64(encoded);
    ASSERT_TRUE(decoded) << encoded;
    EXPECT_EQ(Text(*decoded), plain);
  }
  // Every byte value survives.
  std::vector<uint8_t> all(256);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach the bound.
  // 256 bytes are 85 groups of three and one byte over, so this text ends in padding too.
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(SerializationUtility::FromStringBase64(SerializationUtility::ToStringBase64(all)), all);
}

TEST(Base64, RejectsTextThatIsNotBase64AndSkipsWhiteSpace) {
  // The list covers incomplete groups, too much padding, padding before or between data, two
  // padded texts joined, and characters outside the alphabet, among them the "-" of the URL
  // variant and a byte above 127.
  for (const char* bad :
       {"Zg=", "Zm9vY", "Z===", "====", "=Zg=", "Zg=a", "Zg==Zg==", "Zm9v!", "Zm-v", "Zm9v\x80"}) {
    EXPECT_FALSE(SerializationUtility::FromStringBase64(bad)) << bad;
  }
  // With the blanks and line ends removed, "Zm9vYmFy" remains: two full groups, six bytes.
  const auto spaced = SerializationUtility::FromStringBase64(" Zm9v\r\nYmFy\n");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(Text(*spaced), "foobar");
}

TEST(Md5, MatchesTheRfc1321Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"}};
  for (const auto& [plain, hex] : vectors) {
    const auto digest = SerializationUtility::GetMD5(Bytes(plain));
    EXPECT_EQ(std::vector<uint8_t>(digest.begin(), digest.end()), Hex(hex)) << plain;
  }
  // The Base64 is taken over the 16 raw digest bytes and not over their hex text, which gives 24
  // characters ending in "==". The gzip comment below relies on that length.
  EXPECT_EQ(SerializationUtility::GetMD5asBase64(Bytes("")), "1B2M2Y8AsgTpgAmY7PhCfg==");
}

TEST(GZip, WritesAGzipStreamWithTheMd5CommentThatReferenceZlibReads) {
  for (const std::string& input :
       {std::string(), std::string("hello, save game"), std::string(300000, 'x') + "tail"}) {
    std::vector<uint8_t> stream = Bytes(input);
    // ZipStream replaces the plain bytes in the vector with the compressed stream, so later
    // comparisons go back to input.
    ZipUtility::ZipStream(stream, 2048);
    // 10 header bytes, 24 comment characters and the closing NUL. This must be an ASSERT, because
    // the indexing and the C string read below need those bytes to exist.
    ASSERT_GE(stream.size(), 10u + 25u);
    EXPECT_EQ(stream[0], 0x1F);
    EXPECT_EQ(stream[1], 0x8B);
    // Byte 3 holds the gzip flags. With any other optional field present, such as a file name, the
    // comment would not start at offset 10.
    ASSERT_EQ(stream[3], 0x10) << "only the comment flag is set";
    // Header: 10 fixed bytes, then the NUL-terminated comment.
    const std::string comment(reinterpret_cast<const char*>(stream.data() + 10));
    EXPECT_EQ(comment, SerializationUtility::GetMD5asBase64(Bytes(input)));
    EXPECT_EQ(comment.size(), 24u);

    // The reference decoder goes first: it shows that the stream is real gzip, which a round trip
    // through ZipUtility alone could not.
    const auto reference = testing::ReferenceGunzip(stream);
    ASSERT_TRUE(reference);
    EXPECT_EQ(Text(*reference), input);
    std::vector<uint8_t> ours;
    ASSERT_TRUE(ZipUtility::UnzipBytes(ours, stream));
    EXPECT_EQ(Text(ours), input);
  }
}

TEST(GZip, ReadingIgnoresTheCommentAndRejectsDamage) {
  const std::string input = "The comment is written only; reading does not check it.";
  std::vector<uint8_t> stream = Bytes(input);
  ZipUtility::ZipStream(stream, 2048);

  std::vector<uint8_t> recommented = stream;
  // Offset 10 is the first comment character. Choosing between A and B guarantees a change without
  // writing a NUL, which would end the comment early and shift the start of the compressed data.
  recommented[10] = recommented[10] == 'A' ? 'B' : 'A';
  std::vector<uint8_t> out;
  ASSERT_TRUE(ZipUtility::UnzipBytes(out, recommented));
  EXPECT_EQ(Text(out), input);

  // A gzip stream ends with a 4-byte CRC and a 4-byte length. Cutting 9 bytes removes both and the
  // last byte of the compressed data.
  std::vector<uint8_t> truncated(stream.begin(), stream.end() - 9);
  EXPECT_FALSE(ZipUtility::UnzipBytes(out, truncated));
  std::vector<uint8_t> corrupted = stream;
  // The CRC fills the bytes from size - 8 to size - 5, so size - 6 is inside it. The compressed
  // data stays intact and only the checksum comparison can notice.
  corrupted[corrupted.size() - 6] ^= 0xFF;  // CRC
  EXPECT_FALSE(ZipUtility::UnzipBytes(out, corrupted));
  EXPECT_FALSE(ZipUtility::UnzipBytes(out, Bytes("<plain>not gzip</plain>")));
  // No bytes at all is a failure, unlike the gzip stream of an empty text, which the test above
  // reads successfully.
  EXPECT_FALSE(ZipUtility::UnzipBytes(out, {}));

  // Not compressed: a plain copy.
  ASSERT_TRUE(ZipUtility::HandleDecompression(false, Bytes("abc"), out));
  // The vector is reused from the calls above, so this equality needs the copy to replace what it
  // held and not append to it.
  EXPECT_EQ(Text(out), "abc");
}

TEST(Aes, MatchesTheNistCbcVectorAndPadsWithPkcs7) {
  // SP 800-38A, F.2.1 CBC-AES128, first block.
  AesCipher cipher;
  cipher.key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  std::copy(iv.begin(), iv.end(), cipher.iv.begin());
  const auto plain = Hex("6bc1bee22e409f96e93d7e117393172a");
  const auto encrypted = AESEncryption::Encrypt(plain, cipher);
  ASSERT_EQ(encrypted.size(), 32u) << "a full block of PKCS7 padding follows a whole block";
  // The published vector has no padding, so only the first block can be compared with it. The
  // second block is the encrypted padding.
  EXPECT_EQ(std::vector<uint8_t>(encrypted.begin(), encrypted.begin() + 16),
            Hex("7649abac8119b246cee98e9b12e9197d"));
  EXPECT_EQ(AESEncryption::Decrypt(encrypted, &cipher), plain);

  // PKCS7 adds 1 to 16 bytes, so the size rises to the next multiple of 16: 0, 1 and 15 bytes
  // become 16, and 17 become 32.
  for (std::size_t length : {0u, 1u, 15u, 17u}) {
    const std::vector<uint8_t> data(length, 0x5A);
    const auto out = AESEncryption::Encrypt(data, cipher);
    EXPECT_EQ(out.size(), (length / 16 + 1) * 16);
    EXPECT_EQ(AESEncryption::Decrypt(out, &cipher), data);
  }
}

TEST(Aes, DecryptWithoutCipherPassesThroughAndBadInputFails) {
  const auto cipher = testing::TestCipher();
  const auto data = Bytes("written without encryption");
  EXPECT_EQ(AESEncryption::Decrypt(data, nullptr), data);

  const auto encrypted = AESEncryption::Encrypt(data, cipher);
  // The 26 bytes of text encrypt to 32. The first 31 are not a whole number of blocks.
  EXPECT_FALSE(AESEncryption::Decrypt(std::span(encrypted).first(encrypted.size() - 1), &cipher));
  // Even an empty text encrypts to one block of padding, so empty input cannot be a ciphertext.
  EXPECT_FALSE(AESEncryption::Decrypt({}, &cipher));
  AesCipher other = cipher;
  other.key[0] ^= 1;
  const auto wrong = AESEncryption::Decrypt(encrypted, &other);
  // CBC does not authenticate its data. A wrong key mostly shows up as bad padding, but the
  // garbage can end in valid padding by chance, so both outcomes are accepted as long as the
  // original text does not come back.
  EXPECT_TRUE(!wrong || *wrong != data);
}

// Builds key1 by hand: "<Base64 key>|<Base64 IV>" XOR the mask, then Base64.
std::string HandMadeKeyText(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                            std::string_view mask, std::string_view extra = {}) {
  // "|" is not in the Base64 alphabet, so it cannot occur inside the key or the IV and marks the
  // border clearly. The extra text is added before masking and is scrambled with the rest.
  std::string material = SerializationUtility::ToStringBase64(key) + "|" +
                         SerializationUtility::ToStringBase64(iv) + std::string(extra);
  // The mask repeats: with "Mask!" character 5 meets "M" again. XOR undoes itself, so applying the
  // same mask restores the material. The mask must not be empty, as the modulo would divide by
  // zero.
  for (std::size_t j = 0; j < material.size(); ++j) material[j] ^= mask[j % mask.size()];
  return SerializationUtility::ToStringBase64(Bytes(material));
}

TEST(AesKeyMaterial, LoadsKeyAndIvFromScrambledText) {
  struct Case {
    std::size_t keyLength;
    std::size_t ivLength;
    std::string extra;
    bool usable;
  };
  // AES takes keys of 16, 24 or 32 bytes and an IV of 16, so 20, 0 and the short IV are refused. A
  // third field after the IV does no harm.
  const Case cases[] = {{16, 16, "", true},   {24, 16, "", true},  {32, 16, "", true},
                        {32, 16, "|x", true}, {20, 16, "", false}, {16, 8, "", false},
                        {0, 16, "", false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> key(c.keyLength), iv(c.ivLength);
    // Key and IV get different, changing bytes, so swapped or shifted fields would fail the
    // comparison.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
    for (std::size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<uint8_t>(200 - i);
    AESEncryption aes;
    EXPECT_EQ(aes.LoadData(HandMadeKeyText(key, iv, "Mask!"), "Mask!"), c.usable) << c.keyLength;
    ASSERT_EQ(aes.Cipher() != nullptr, c.usable);
    if (c.usable) {
      EXPECT_EQ(aes.Cipher()->key, key);
      EXPECT_TRUE(std::equal(iv.begin(), iv.end(), aes.Cipher()->iv.begin()));
    }
  }
}

TEST(AesKeyMaterial, EmptyUnusableAndNonBase64Keys) {
  AESEncryption aes;
  // Empty text and material that cannot be used return false, while text that is not Base64
  // throws. Callers have to handle both.
  EXPECT_FALSE(aes.LoadData("", "mask"));
  EXPECT_THROW((void)aes.LoadData("not base64!", "mask"), std::invalid_argument);
  // Decodes, but the unscrambled text has no "|".
  EXPECT_FALSE(aes.LoadData(SerializationUtility::ToStringBase64(Bytes("abcdef")), "mask"));
  EXPECT_EQ(aes.Cipher(), nullptr);
  // Wrong mask: the material does not come out.
  const std::string key1 = AESEncryption::ScrambleKeyText(testing::TestCipher(), "right");
  // The same object is used throughout, so the last line also shows that failed loads do not block
  // a later good one.
  EXPECT_FALSE(aes.LoadData(key1, "wrong"));
  EXPECT_TRUE(aes.LoadData(key1, "right"));
}

TEST(AesKeyMaterial, MaskTurnsCharactersOutsideAsciiIntoQuestionMarks) {
  const auto xored = [](std::string_view mask) {
    // XOR with zero yields the mask itself, so the result shows exactly which mask bytes were
    // applied and how often they repeat.
    std::vector<uint8_t> bytes(12, 0x00);
    AESEncryption::XorKeyBytes(bytes, mask);
    return Text(bytes);
  };
  EXPECT_EQ(xored("ab"), "abababababab");
  // The number of question marks matters as much as their value: it sets the length of the mask,
  // and a different length would shift each byte after the first round. Here two UTF-8 bytes count
  // as one.
  EXPECT_EQ(xored("a\xC3\xA9"), "a?a?a?a?a?a?");          // é: one unit
  EXPECT_EQ(xored("a\xF0\x9F\x98\x80"), "a??a??a??a??");  // an emoji: two units
  EXPECT_EQ(xored("a\xFF"), "a?a?a?a?a?a?");              // invalid UTF-8 byte
}

TEST(SerializationPipeline, PlainSerialisationIsTheXmlBytes) {
  const SaveDataWrapper wrapper(std::string("x"), 1);
  const auto bytes = SerializationUtility::SerializeToByteArray(wrapper, false, nullptr);
  // The tabs and the final line break are part of the expected format, since the comparison is
  // byte for byte.
  EXPECT_EQ(Text(bytes),
            "<SaveDataWrapper>\n\t<data>x</data>\n\t<version>1</version>\n</SaveDataWrapper>\n");
  EXPECT_EQ(SerializationUtility::SerializeToBase64(wrapper),
            SerializationUtility::ToStringBase64(bytes));
}

TEST(SerializationPipeline, RoundTripsThroughEveryCombinationAndRejectsMismatches) {
  const auto cipher = testing::TestCipher();
  AesCipher other = cipher;
  other.iv[3] ^= 0x40;
  other.key[5] ^= 0x40;
  // The markup characters must be escaped and restored by the XML step, and the long run gives
  // compression something to shrink.
  const SaveDataWrapper wrapper(std::string("payload <&> ") + std::string(5000, 'q'), 7);
  for (bool compress : {false, true}) {
    // The cast gives both list elements the same pointer type, without which the loop's list could
    // not be deduced.
    for (const AesCipher* key : {static_cast<const AesCipher*>(nullptr), &cipher}) {
      const std::string text = SerializationUtility::SerializeToBase64(wrapper, compress, key);
      ASSERT_FALSE(text.empty());
      // No default is passed here, so a failed decode cannot be mistaken for the original wrapper.
      EXPECT_EQ(SerializationUtility::DeserializeFromBase64<SaveDataWrapper>(text, std::nullopt,
                                                                             compress, key),
                wrapper);
      // The wrong compression flag or key gives the default.
      const SaveDataWrapper fallback(std::string("default"), -1);
      EXPECT_EQ(SerializationUtility::DeserializeFromBase64<SaveDataWrapper>(text, fallback,
                                                                             !compress, key),
                fallback);
      if (key != nullptr) {
        EXPECT_EQ(SerializationUtility::DeserializeFromBase64<SaveDataWrapper>(text, fallback,
                                                                               compress, &other),
                  fallback);
      }
    }
  }
}

TEST(SerializationPipeline, UndecodableInputGivesTheDefaultSilently) {
  testing::LogCapture log;
  const SaveDataWrapper fallback(std::string("default"), 9);
  // This is valid Base64 around bytes that are not gzip, so it fails one step later than "%%%"
  // does.
  const std::string notGzip = SerializationUtility::ToStringBase64(Bytes("<SaveDataWrapper/>"));
  for (const std::string& input : {std::string(""), std::string("%%%"), notGzip}) {
    EXPECT_EQ(SerializationUtility::DeserializeFromBase64<SaveDataWrapper>(input, fallback, true),
              fallback);
  }
  // Well-formed XML of another type, and XML that is not well-formed.
  for (const char* xml :
       {"<Other><data>x</data></Other>", "<SaveDataWrapper><data>x</SaveDataWrapper>",
        "<SaveDataWrapper><version>abc</version></SaveDataWrapper>"}) {
    // A bad version makes the whole object fall back to the default; no half-filled wrapper is
    // returned.
    EXPECT_EQ(SerializationUtility::DeserializeFromByteArray<SaveDataWrapper>(Bytes(xml), fallback,
                                                                              false, nullptr),
              fallback)
        << xml;
  }
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace velmora
