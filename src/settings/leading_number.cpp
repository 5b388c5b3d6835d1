// LeadingNumber: the number at the start of a minute box, as the dialog reads it.
#include "settings/leading_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace settings {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  const char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 99;
}

std::optional<double> finite(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// "&H1F" or "&O17" without the "&" and the letter: the digits of `radix` up to the first other one.
std::optional<double> radixNumber(std::string_view s, int radix) {
  double value = 0;
  for (char c : s) {
    const int d = digitValue(c);
    if (d >= radix) break;
    value = value * radix + d;
  }
  return finite(value);
}

// Decimal digits, with a point, in `mantissa` (no sign) and the decimal exponent: the number's
// order of magnitude, which tells an overflow from an underflow when the conversion gives up.
long magnitude(std::string_view mantissa, std::string_view exponent) {
  const auto point = std::min(mantissa.find('.'), mantissa.size());
  const auto firstNonZero = mantissa.find_first_not_of("0.");
  if (firstNonZero == std::string_view::npos) return 0;
  long order =
      firstNonZero < point ? static_cast<long>(point - firstNonZero) : -static_cast<long>(firstNonZero - point - 1);
  long e = 0;
  for (char c : exponent)
    if (isDigit(c)) e = std::min(e * 10 + (c - '0'), 1'000'000L);
  return order + (!exponent.empty() && exponent.front() == '-' ? -e : e);
}

}  // namespace

std::optional<double> LeadingNumber(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;

  if (s.size() >= 2 && s[0] == '&') {
    const char prefix = static_cast<char>(s[1] | 0x20);
    if (prefix == 'h') return radixNumber(std::string_view(s).substr(2), 16);
    if (prefix == 'o') return radixNumber(std::string_view(s).substr(2), 8);
    return 0.0;
  }

  std::size_t i = 0;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const std::size_t mantissaStart = i;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (isDigit(s[i])) {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  const std::string mantissa = s.substr(mantissaStart, i - mantissaStart);

  // An exponent counts only with at least one digit: "1e" and "1e+" are 1.
  std::string exponent;
  const char letter = i < s.size() ? static_cast<char>(s[i] | 0x20) : '\0';
  if (letter == 'e' || letter == 'd') {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      exponent = s.substr(i + 1, j - i - 1);
    }
  }

  const std::string number = exponent.empty() ? mantissa : mantissa + "e" + exponent;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (magnitude(mantissa, exponent) > 0) return std::nullopt;
    value = 0;
  } else if (error != std::errc{} || end != number.data() + number.size()) {
    return 0.0;  // cannot happen for what was gathered above
  }
  return finite(negative ? -value : value);
}

}  // namespace settings
