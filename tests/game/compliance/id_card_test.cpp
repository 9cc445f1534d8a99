#include "game/compliance/id_card.h"

#include <gtest/gtest.h>

#include "game/compliance/white_space.h"

TEST(IdCardNumber, CheckCharacterTable) {
  struct Case {
    const char* number;
    bool valid;
  };
  const Case cases[] = {
      {"11010519491231002X", true},   // remainder 2: check value 10
      {"11010519491231002x", true},   // either case
      {"110105194912310021", false},  // wrong check character
      {"440524188001010014", true},
      {"440524188001010015", false},
      {"1101051949123100X2", false},   // X only in the last place
      {"11010519491231002X ", false},  // untrimmed: 19 characters
      {" 11010519491231002X", false},
      {"1101051949123100", false},
      {"", false},
      {"１1010519491231002X", false},  // a full-width digit is not a digit
  };
  for (const auto& c : cases) EXPECT_EQ(IdCardNumber::isValid(c.number), c.valid) << c.number;
  static_assert(IdCardNumber::isValid("11010519491231002X"));
  EXPECT_EQ(IdCardNumber::birthDate("11010519491231002X"), "19491231");
}

TEST(WhiteSpace, TrimsAsciiAndTheSpacesPhonesType) {
  EXPECT_EQ(white_space::trim("  张三\t"), "张三");
  EXPECT_EQ(white_space::trim("\xE3\x80\x80张三\xE3\x80\x80"), "张三");  // ideographic space
  EXPECT_EQ(white_space::trim("\xC2\xA0x\xE2\x80\x83"), "x");            // no-break, em space
  EXPECT_EQ(white_space::trim("a b"), "a b");
  EXPECT_TRUE(white_space::isBlank(" \r\n\xE3\x80\x80"));
  EXPECT_FALSE(white_space::isBlank("\xE3\x80\x81"));  // the ideographic comma is text
  EXPECT_TRUE(white_space::isBlank(""));
}
