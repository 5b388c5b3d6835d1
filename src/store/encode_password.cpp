#include "encode_password.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace store {
namespace {

// Code page 936 below U+10000: characters first .. first + count - 1 have the codes code .. code + count - 1.
struct Cp936Run {
  char16_t first;
  std::uint16_t code;
  std::uint8_t count;
};

constexpr Cp936Run kCp936[] = {
#include "cp936_table.inc"
};
static_assert(std::ranges::is_sorted(kCp936, {}, &Cp936Run::first));

constexpr int kQuestionMark = '?';
constexpr char32_t kInvalid = 0xFFFD;

// Decodes the code point at `pos` and moves past it; a malformed sequence gives U+FFFD for its first byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || pos + length > text.size()) {
    ++pos;
    return kInvalid;
  }
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return kInvalid;
    }
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return kInvalid;
  }
  pos += length;
  return c;
}

// The character's code page 936 code as a signed 16-bit value.
int CharacterCode(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  const auto* run = std::ranges::upper_bound(kCp936, c, {}, &Cp936Run::first);
  if (run == std::begin(kCp936)) return kQuestionMark;
  --run;
  if (c - run->first >= run->count) return kQuestionMark;
  return static_cast<std::int16_t>(run->code + (c - run->first));
}

std::uint16_t EncodeCharacter(char32_t c, std::int64_t position) {
  const std::int64_t d = CharacterCode(c);
  const bool odd_digit = c == '1' || c == '3' || c == '5' || c == '7' || c == '9';
  const std::int64_t dividend = d + (odd_digit ? 105 : 102);
  const std::int64_t divisor = d - (odd_digit ? 23 : 13);
  const std::int64_t quotient = divisor == 0 ? 0 : dividend / divisor;
  const std::int64_t r = quotient + d / position + position * (d - (odd_digit ? 50 : 47));
  return static_cast<std::uint16_t>(r);
}

void AppendCode(std::string& out, std::uint16_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  const char32_t c = 0xF0000 + code;  // plane 15: always four UTF-8 bytes
  out += static_cast<char>(0xF0 | (c >> 18));
  out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

std::string EncodePassword(std::string_view utf8) {
  std::string encoded;
  std::int64_t position = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    AppendCode(encoded, EncodeCharacter(NextCodePoint(utf8, pos), ++position));
  }
  return encoded;
}

}  // namespace store
