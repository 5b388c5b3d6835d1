// The leading-number reader on any text a minute box can hold: it never faults, gives a finite
// number or, for one too large, nothing; and where the text is a plain number, it agrees with the
// C library's own readers (strtod for decimals, from_chars for "&H" and "&O").
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "require.h"
#include "settings/leading_number.h"

namespace {

using fuzz::Require;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t Digits(std::string_view s, std::size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

// Whether `s` begins with a number: a digit after a sign and a point, each optional, or "&H" or "&O".
bool BeginsWithNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i < s.size() && s[i] == '.') ++i;
  if (i < s.size() && IsDigit(s[i])) return true;
  return s.size() >= 2 && s[0] == '&' && ((s[1] | 0x20) == 'h' || (s[1] | 0x20) == 'o');
}

// Whether `s` is, from end to end, a decimal number as the reader takes it: a sign, digits with at
// most one point, an exponent with E or D and a sign.
bool IsWholeDecimal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t whole = Digits(s, i);
  std::size_t end = whole;
  if (end < s.size() && s[end] == '.') end = Digits(s, end + 1);
  if (end - i == (end > whole ? 1u : 0u)) return false;  // no digit at all
  if (end < s.size() && (s[end] | 0x20) != 'e' && (s[end] | 0x20) != 'd') return false;
  if (end == s.size()) return true;
  std::size_t j = end + 1;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  return j < s.size() && Digits(s, j) == s.size();
}

void CheckDecimal(std::string number, std::optional<double> read) {
  for (char& c : number)
    if ((c | 0x20) == 'd') c = 'e';
  errno = 0;
  const double expected = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(expected)) {
    Require(!read, "a number too large for a double reads as a number");
  } else if (errno == ERANGE) {
    Require(read && (*read == 0 || *read == expected), "a number too small for a double is not 0");
  } else {
    Require(read && *read == expected, "a decimal number reads otherwise than strtod reads it");
  }
}

void CheckRadix(std::string_view digits, int radix, std::optional<double> read) {
  std::uint64_t expected = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), expected, radix);
  if (error == std::errc::result_out_of_range) {
    Require(!read || *read >= 0x1p64, "a long radix number reads as a small one");
  } else if (expected > (std::uint64_t{1} << 53)) {  // beyond a double's whole numbers: near enough
    Require(read && *read >= 0x1p53, "a long radix number reads as a small one");
  } else {
    Require(read && *read == static_cast<double>(expected), "a radix number reads otherwise than from_chars reads it");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> read = settings::LeadingNumber(text);
  Require(!read || std::isfinite(*read), "not a finite number");

  // Blanks, tabs and line feeds are skipped wherever they stand.
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;

  if (!BeginsWithNumber(s)) {
    Require(read && *read == 0, "a text that does not begin with a number is not 0");
  } else if (IsWholeDecimal(s)) {
    CheckDecimal(s, read);
  } else if (s.size() >= 2 && s[0] == '&' && (s[1] | 0x20) == 'h') {
    CheckRadix(std::string_view(s).substr(2), 16, read);
  } else if (s.size() >= 2 && s[0] == '&' && (s[1] | 0x20) == 'o') {
    CheckRadix(std::string_view(s).substr(2), 8, read);
  }
  return 0;
}
