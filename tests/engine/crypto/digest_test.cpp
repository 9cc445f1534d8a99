/*
 * Checks MD5 and HMAC-SHA256 against published results, comparing the raw digests as lower-case
 * hex text.
 */
#include <gtest/gtest.h>

#include "engine/crypto/hex.h"
#include "engine/crypto/hmac.h"
#include "engine/crypto/md5.h"

using namespace eng::crypto;

TEST(Md5, Rfc1321TestSuite) {
  // The last two inputs need a second 64-byte block. 62 characters plus the 0x80 byte and the
  // 8-byte length make 71 bytes, so the padding spills over; 80 characters overrun the first block
  // by themselves.
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(toHex(md5(in)), want) << '"' << in << '"';
}

TEST(HmacSha256, Rfc4231Cases1And2) {
  EXPECT_EQ(toHex(hmacSha256(std::string(20, '\x0b'), "Hi There")),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  // Both keys, 20 bytes above and 4 here, are shorter than the 64-byte block, so HMAC pads them
  // with zeros instead of hashing them first.
  EXPECT_EQ(toHex(hmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(HmacSha256, EmptyKeyAndEmptyMessage) {
  // Well-known value of HMAC-SHA256 with an empty key over an empty message.
  EXPECT_EQ(toHex(hmacSha256("", "")),
            "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}
