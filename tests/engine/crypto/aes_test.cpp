#include "engine/crypto/aes.h"

#include <gtest/gtest.h>

#include "engine/crypto/hex.h"

using namespace eng::crypto;

namespace {
std::string hex(std::string_view h) {
  return fromHex(h).value();
}

// NIST SP 800-38A, F.2.1 and F.2.2 (CBC-AES128), four blocks, no padding.
const std::string kKey = hex("2b7e151628aed2a6abf7158809cf4f3c");
const std::string kIv = hex("000102030405060708090a0b0c0d0e0f");
const std::string kPlain =
    hex("6bc1bee22e409f96e93d7e117393172a"
        "ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef"
        "f69f2445df4f9b17ad2b417be66c3710");
const std::string kCipher =
    hex("7649abac8119b246cee98e9b12e9197d"
        "5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e22229516"
        "3ff1caa1681fac09120eca307586e1a7");
}  // namespace

TEST(Aes128Cbc, NistVectorsRawPrimitive) {
  auto c = aes128CbcEncrypt(kKey, kIv, kPlain, Padding::None);
  ASSERT_TRUE(c);
  EXPECT_EQ(toHex(*c), toHex(kCipher));
  auto p = aes128CbcDecrypt(kKey, kIv, kCipher, Padding::None);
  ASSERT_TRUE(p);
  EXPECT_EQ(toHex(*p), toHex(kPlain));
}

TEST(Aes128Cbc, Pkcs7AddsAWholeBlockToAlignedInputAndRoundTrips) {
  // Padded output of aligned input is the raw output plus one block of sixteen 0x10 bytes.
  auto c = aes128CbcEncrypt(kKey, kIv, kPlain, Padding::Pkcs7);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->size(), kPlain.size() + 16);
  EXPECT_EQ(c->substr(0, kCipher.size()), kCipher);
  auto last = aes128CbcDecrypt(kKey, c->substr(kCipher.size() - 16, 16), c->substr(kCipher.size()),
                               Padding::None);
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, std::string(16, '\x10'));

  for (std::string text : {"", "a", "fifteen bytes..", "sixteen bytes...", "实名认证的明文"}) {
    auto enc = aes128CbcEncrypt(kKey, kIv, text, Padding::Pkcs7);
    ASSERT_TRUE(enc);
    EXPECT_EQ(enc->size(), (text.size() / 16 + 1) * 16);
    auto dec = aes128CbcDecrypt(kKey, kIv, *enc, Padding::Pkcs7);
    ASSERT_TRUE(dec) << text;
    EXPECT_EQ(*dec, text);
  }
}

TEST(Aes128Cbc, RejectsBadSizesAndBadPadding) {
  EXPECT_FALSE(aes128CbcEncrypt(kKey.substr(0, 15), kIv, "x", Padding::Pkcs7));
  EXPECT_FALSE(aes128CbcEncrypt(kKey, kIv + "x", "x", Padding::Pkcs7));
  EXPECT_FALSE(aes128CbcEncrypt(kKey, kIv, "not a block", Padding::None));
  EXPECT_FALSE(aes128CbcDecrypt(kKey, kIv, "", Padding::Pkcs7));
  EXPECT_FALSE(aes128CbcDecrypt(kKey, kIv, kCipher.substr(0, 20), Padding::Pkcs7));
  // The raw NIST ciphertext ends in a block whose plaintext is no valid padding.
  EXPECT_FALSE(aes128CbcDecrypt(kKey, kIv, kCipher, Padding::Pkcs7));
  // Wrong key: padding check fails (with overwhelming likelihood for this fixed input).
  auto enc = aes128CbcEncrypt(kKey, kIv, "hello", Padding::Pkcs7);
  std::string other = kKey;
  other[0] ^= 1;
  EXPECT_FALSE(aes128CbcDecrypt(other, kIv, *enc, Padding::Pkcs7));
}
