/*
 * Checks the text forms of binary data, Base64 and hex, in both directions, and the shape of
 * random GUIDs. Decoders return an optional-like result, so malformed text shows up as an empty
 * result, distinct from a valid empty string.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/crypto/base64.h"
#include "engine/crypto/guid.h"
#include "engine/crypto/hex.h"

using namespace eng::crypto;

TEST(Base64, Rfc4648Section10) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(base64Encode(plain), coded);
    auto back = base64Decode(coded);
    ASSERT_TRUE(back) << coded;
    EXPECT_EQ(*back, plain);
  }
}

TEST(Base64, BinaryRoundTripAndNoLineBreaks) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  all += all;  // 512 bytes: long enough that a wrapping encoder would break lines
  std::string coded = base64Encode(all);
  EXPECT_EQ(coded.find('\n'), std::string::npos);
  // 512 bytes are 170 groups of three plus two bytes over, so 171 groups of four characters: 684.
  EXPECT_EQ(coded.size(), 684u);
  EXPECT_EQ(base64Decode(coded).value(), all);
}

TEST(Base64, DecodeSkipsWhiteSpaceAndRejectsMalformedText) {
  EXPECT_EQ(base64Decode("Zm9v\r\nYmFy ").value(), "foobar");
  EXPECT_EQ(base64Decode("  \n").value(), "");
  // These cover a missing or misplaced '=', text after the padding, foreign characters, and the
  // URL-safe '-' and '_', which this decoder does not accept.
  for (const char* bad :
       {"Zm9", "Zm9v!", "Zg=a", "Z===", "Zg==Zg==", "=Zg=", "Zm9vYmFy\"", "Zm-v", "Zm_v"}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
}

TEST(Hex, RoundTripAndRejects) {
  EXPECT_EQ(toHex("\x01\xab\xff"), "01abff");
  EXPECT_EQ(fromHex("01ABff").value(), "\x01\xab\xff");
  EXPECT_FALSE(fromHex("abc"));
  EXPECT_FALSE(fromHex("zz"));
}

TEST(Guid, FormIsLowerCaseVersion4AndValuesDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string g = randomGuid();
    ASSERT_EQ(g.size(), 36u);
    for (size_t j = 0; j < g.size(); ++j) {
      if (j == 8 || j == 13 || j == 18 || j == 23) {
        ASSERT_EQ(g[j], '-') << g;
      } else {
        ASSERT_TRUE((g[j] >= '0' && g[j] <= '9') || (g[j] >= 'a' && g[j] <= 'f')) << g;
      }
    }
    EXPECT_EQ(g[14], '4') << g;
    // The character at 19 carries the variant: its top two bits are 10, which leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
    seen.insert(g);
  }
  // The set drops duplicates, so a repeated GUID would lower the count.
  EXPECT_EQ(seen.size(), 200u);
}
