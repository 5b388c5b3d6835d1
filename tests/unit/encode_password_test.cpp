#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/encode_password.h"

namespace {

using store::EncodePassword;

// The codes of an encoded text: ASCII as is, U+F0000 + code for every other code.
std::vector<int> Codes(std::string_view encoded) {
  std::vector<int> codes;
  for (std::size_t i = 0; i < encoded.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(encoded[i + k]); };
    if (byte(0) < 0x80) {
      codes.push_back(byte(0));
      i += 1;
    } else {
      const int c = (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
      codes.push_back(c - 0xF0000);
      i += 4;
    }
  }
  return codes;
}

TEST(EncodePasswordTest, SingleByteText) {
  const struct {
    std::string_view typed;
    std::vector<int> codes;
  } cases[] = {
      {"", {}},
      {"3AB", {57, 71, 82}},
      {"9", {68}},
      {"ab)", {149, 153, 0}},  // ')' at position 3 gives code 0, which is kept
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Codes(EncodePassword(c.typed)), c.codes) << c.typed;
  }
  EXPECT_EQ(EncodePassword("3AB"), "9GR");
}

// Each digit takes its own formula (1 3 5 7 9 the one, the even digits the other): one vector
// per digit, alone and at a later position, and the initial password.
TEST(EncodePasswordTest, Digits) {
  const struct {
    std::string_view typed;
    std::vector<int> codes;
  } cases[] = {
      {"0", {53}}, {"1", {53}}, {"2", {57}}, {"3", {57}}, {"4", {60}},
      {"5", {61}}, {"6", {64}}, {"7", {65}}, {"8", {68}}, {"9", {68}},
      {"0123456789", {53, 27, 29, 21, 38, 31, 59, 51, 90, 79}},
      {"408317", {60, 30, 48, 21, 9, 44}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Codes(EncodePassword(c.typed)), c.codes) << c.typed;
  }
}

TEST(EncodePasswordTest, DifferentTextsDoNotMatch) {
  EXPECT_NE(EncodePassword("abc"), EncodePassword("ABC"));
  EXPECT_NE(EncodePassword("Secret"), EncodePassword("secret"));
  // '.' at position 9 gives code 0: a text cut at its first NUL would let "password" unlock.
  EXPECT_EQ(EncodePassword("password."), EncodePassword("password") + std::string(1, '\0'));
  EXPECT_NE(EncodePassword("password."), EncodePassword("password"));
}

TEST(EncodePasswordTest, TextBeyondSingleBytes) {
  const struct {
    std::string_view typed;
    std::vector<int> codes;
  } cases[] = {
      {"中", {0xAD71}},  // CP936 0xD6D0
      {"丅", {0x0255}},  // CP936 0x8142, inside a run of the table; the sum leaves 16 bits
      {"€", {211}},      // CP936 0x80
      {"\r", {0xFFEB}},  // code 13 would divide by zero: the quotient counts as 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Codes(EncodePassword(c.typed)), c.codes) << c.typed;
  }
  // Neither an emoji nor Hangul is in code page 936, and a stray byte is not UTF-8: each counts as '?'.
  EXPECT_EQ(EncodePassword("a😀"), EncodePassword("a?"));
  EXPECT_EQ(EncodePassword("한"), EncodePassword("?"));
  EXPECT_EQ(EncodePassword("\xFF"), EncodePassword("?"));
}

}  // namespace
