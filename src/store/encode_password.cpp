// EncodePassword, with the code page 936 table it reads character codes from.
#include "encode_password.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "text/utf8.h"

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

// A code below 128 is that ASCII character; any other is U+F0000 + code, always four bytes.
void AppendCode(std::string& out, std::uint16_t code) {
  utf8::Append(out, code < 0x80 ? char32_t{code} : 0xF0000 + char32_t{code});
}

}  // namespace

std::string EncodePassword(std::string_view typed) {
  std::string encoded;
  std::int64_t position = 0;
  for (std::size_t pos = 0; pos < typed.size();) {
    AppendCode(encoded, EncodeCharacter(utf8::Next(typed, pos), ++position));
  }
  return encoded;
}

}  // namespace store
