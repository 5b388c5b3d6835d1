// The conversions of stored values the windows use.
#include "settings_row.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "encode_password.h"

namespace store {

bool AsBool(const Value& value) {
  const bool* b = std::get_if<bool>(&value);
  return b != nullptr && *b;
}

std::optional<std::string> AsPassword(const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return EncodePassword(kInitialPassword);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::nullopt;
}

Minutes::Minutes(const Value& stored, int preset) : preset_(preset) {
  if (const double* minutes = std::get_if<double>(&stored)) stored_ = *minutes;
}

std::int32_t Minutes::whole() const {
  if (!stored_ || std::isnan(*stored_)) return preset_;
  const double whole = std::nearbyint(*stored_);  // the default rounding: to nearest, halves to even
  if (whole <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (whole >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(whole);
}

std::string Minutes::text() const {
  const double minutes = stored_ && std::isfinite(*stored_) ? *stored_ : preset_;
  char text[32];
  // Whole numbers as plain digits, where a double still holds every whole number exactly.
  const bool whole = minutes == std::trunc(minutes) && std::fabs(minutes) < 1e15;
  const auto end = whole ? std::to_chars(text, text + sizeof text, minutes, std::chars_format::fixed, 0).ptr
                         : std::to_chars(text, text + sizeof text, minutes).ptr;
  return {text, end};
}

}  // namespace store
