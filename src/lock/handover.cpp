/*
 * Turns a Handover into bytes and back. EncodeHandover writes, through Writer, a version byte, a
 * byte of flag bits, the two minute counts, the two sets of accessibility flags and the password
 * text. DecodeHandover reads them back in the same order through Reader, whose every read returns
 * nothing once the bytes run short. It accepts the record only when every field was read, the
 * version matches, no unknown flag bit is set and no byte is left over.
 */
#include "lock/handover.h"

namespace lock {

namespace {

// A version byte, then the fields in a fixed order, numbers little-endian. Written and read by the
// same executable, but checked all the same: a record is memory any process of the user may write.
constexpr std::uint8_t kVersion = 1;

// One bit each in the second byte; 15 is all four at once, so anything higher is refused.
enum Flag : std::uint8_t {
  kHasPassword = 1,
  kScreensaverEnabled = 2,
  kSystemScreensaverAllowed = 4,
  kMonitorOffEnabled = 8,
};

class Writer {
 public:
  void byte(std::uint8_t b) { bytes_.push_back(b); }
  // Little-endian: 0x01020304 is written as 04 03 02 01.
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Each feature is a presence byte and then four value bytes (0 when absent), so every set has
  // the same length: five bytes per feature.
  void flags(const AccessibilityFlags& a) {
    for (const auto& f : a.flags) {
      byte(f ? 1 : 0);
      u32(f.value_or(0));
    }
  }
  // A four-byte length and then the raw bytes, with no terminator; empty text is four zero bytes.
  void text(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::optional<std::uint8_t> byte() {
    if (bytes_.empty()) return std::nullopt;
    const std::uint8_t b = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return b;
  }
  std::optional<std::uint32_t> u32() {
    if (bytes_.size() < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes_[i]} << (8 * i);
    bytes_ = bytes_.subspan(4);
    return v;
  }
  // Only the form Writer produces is accepted: a presence byte other than 0 or 1, or an absent
  // flag with a nonzero value, rejects the whole set.
  std::optional<AccessibilityFlags> flags() {
    AccessibilityFlags a;
    for (auto& f : a.flags) {
      const auto present = byte();
      const auto value = u32();
      if (!present || *present > 1 || !value || (!*present && *value)) return std::nullopt;
      if (*present) f = *value;
    }
    return a;
  }
  std::optional<std::string> text() {
    const auto size = u32();
    // Checked against what is left, so a length of 10 with 6 bytes remaining gives nothing instead
    // of reading past the end.
    if (!size || *size > bytes_.size()) return std::nullopt;
    std::string s(bytes_.begin(), bytes_.begin() + *size);
    bytes_ = bytes_.subspan(*size);
    return s;
  }
  bool atEnd() const { return bytes_.empty(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> EncodeHandover(const Handover& h) {
  Writer out;
  out.byte(kVersion);
  out.byte((h.password ? kHasPassword : 0) | (h.idle.ScreensaverEnabled ? kScreensaverEnabled : 0) |
           (h.idle.SystemScreensaverAllowed ? kSystemScreensaverAllowed : 0) |
           (h.idle.MonitorOffEnabled ? kMonitorOffEnabled : 0));
  // Stored unsigned; a negative count round-trips through the cast back in DecodeHandover.
  out.u32(static_cast<std::uint32_t>(h.idle.ScreensaverMinutes));
  out.u32(static_cast<std::uint32_t>(h.idle.MonitorOffMinutes));
  out.flags(h.keyboard.before);
  out.flags(h.keyboard.locked);
  // No password is written as empty text; only the kHasPassword bit tells it apart from an empty
  // password.
  out.text(h.password.value_or(""));
  return out.take();
}

std::optional<Handover> DecodeHandover(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  // Every field is read first and all are checked together, so any one missing rejects the record;
  // an empty input fails the version comparison.
  const auto version = in.byte();
  const auto flags = in.byte();
  const auto screensaverMinutes = in.u32();
  const auto monitorOffMinutes = in.u32();
  const auto before = in.flags();
  const auto locked = in.flags();
  auto password = in.text();
  if (version != kVersion || !flags || *flags > 15 || !screensaverMinutes || !monitorOffMinutes || !before ||
      !locked || !password || !in.atEnd())
    return std::nullopt;
  Handover h;
  h.keyboard = {*before, *locked};
  if (*flags & kHasPassword) h.password = std::move(*password);
  else if (!password->empty()) return std::nullopt;
  h.idle.ScreensaverEnabled = *flags & kScreensaverEnabled;
  h.idle.SystemScreensaverAllowed = *flags & kSystemScreensaverAllowed;
  h.idle.MonitorOffEnabled = *flags & kMonitorOffEnabled;
  h.idle.ScreensaverMinutes = static_cast<std::int32_t>(*screensaverMinutes);
  h.idle.MonitorOffMinutes = static_cast<std::int32_t>(*monitorOffMinutes);
  return h;
}

}  // namespace lock
