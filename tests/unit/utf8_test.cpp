// The UTF-8 helper: decoding well-formed and malformed text, encoding, and counting and cutting
// by characters as the text boxes do.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Relies on Next always moving pos forward by at least one byte; a call that did not would loop
// forever.
std::vector<char32_t> Decoded(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < text.size();) out.push_back(utf8::Next(text, pos));
  return out;
}

constexpr char32_t kBad = utf8::kReplacement;

// A malformed sequence yields one replacement per byte, never one for the whole run: "x\xE4\xB8"
// decodes to 'x' and two replacements.
TEST(Utf8Test, DecodesEachMalformedByteAsOneReplacement) {
  const struct {
    const char* why;
    std::string text;
    std::vector<char32_t> decoded;
  } cases[] = {
      {"one to four bytes", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {U'a', U'é', U'中', U'😀'}},
      {"the largest code", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"a NUL is a character", std::string("\0x", 2), {0, U'x'}},
      {"a stray continuation byte", "\x80x", {kBad, U'x'}},
      {"a lead byte cut short by the end", "x\xE4\xB8", {U'x', kBad, kBad}},
      {"a lead byte followed by another character", "\xE4xy", {kBad, U'x', U'y'}},
      {"an overlong form", "\xC0\xAF", {kBad, kBad}},
      {"an overlong three-byte form", "\xE0\x80\xAF", {kBad, kBad, kBad}},
      {"a surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"bytes that never begin a character", "\xF5\xFF", {kBad, kBad}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decoded(c.text), c.decoded) << c.why;
  }
}

TEST(Utf8Test, AppendWritesWhatNextReadsBack) {
  // Covers both sides of each boundary between one, two, three and four byte forms, plus U+0000
  // and U+10FFFF.
  for (char32_t c : {U'\0', U'a', U'\x7F', U'\x80', U'é', U'\x7FF', U'\x800', U'中', U'\xFFFF', U'\x10000',
                     U'\xF0080', U'\x10FFFF'}) {
    std::string text;
    utf8::Append(text, c);
    std::size_t pos = 0;
    EXPECT_EQ(utf8::Next(text, pos), c) << static_cast<unsigned>(c);
    // pos at the end shows Next used exactly the bytes Append wrote.
    EXPECT_EQ(pos, text.size()) << static_cast<unsigned>(c);
  }
}

// A box counts the bytes that begin a character: a stray continuation byte goes with the one before.
TEST(Utf8Test, CountsCutsAndBacksUpByTheBytesThatBeginACharacter) {
  const struct {
    std::string text;
    std::size_t count;
    std::string firstTwo;    // PrefixLength(text, 2)
    std::string backspaced;  // up to LastCharacterStart
  } cases[] = {
      {"", 0, "", ""},
      {"ab", 2, "ab", "a"},
      {"中文密码", 4, "中文", "中文密"},
      {"a😀b", 3, "a😀", "a😀"},
      {"a\x80\x80" "bc", 3, "a\x80\x80" "b", "a\x80\x80" "b"},
      {"\x80\x80", 0, "\x80\x80", ""},
      {"ab\x80", 2, "ab\x80", "a"},
      {"\xE4\xB8", 1, "\xE4\xB8", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(utf8::CharacterCount(c.text), c.count);
    EXPECT_EQ(c.text.substr(0, utf8::PrefixLength(c.text, 2)), c.firstTwo);
    EXPECT_EQ(c.text.substr(0, utf8::LastCharacterStart(c.text)), c.backspaced);
  }
  // Asking for zero characters gives zero bytes, even when text follows.
  EXPECT_EQ(utf8::PrefixLength("abc", 0), 0u);
}

}  // namespace
