// The settings row, typed: the nine fields of table 密码 by their stored names, what each reads as
// and falls back to, and how the windows take its value, in one place. The windows reach the row
// only through SettingsRow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings_store.h"

namespace store {

// A boolean field; Null reads as false.
struct FlagField {
  std::string_view name;
};

// A number of minutes; `preset` is what a fresh store holds, and what the windows take where no
// number is stored.
struct MinutesField {
  std::string_view name;
  int preset;
};

// The encoded unlock password (encode_password.h).
struct PasswordField {
  std::string_view name;
};

// The fields, in the order of the table's columns. Their names are the stored file's.
namespace field {
inline constexpr PasswordField 密码{"密码"};
inline constexpr FlagField 直接锁定{"直接锁定"};  // lock as soon as the program has started
inline constexpr FlagField 全屏{"全屏"};          // the main window maximised: a full-screen lock
inline constexpr FlagField 屏保{"屏保"};          // Velmora's own screensaver while locked ...
inline constexpr MinutesField 屏保时间{"屏保时间", 5};  // ... after this many idle minutes
inline constexpr FlagField win屏保{"win屏保"};    // the system's screensaver and power management while locked
inline constexpr FlagField 关闭显示{"关闭显示"};  // the monitor switched off while locked ...
inline constexpr MinutesField 关闭显示时间{"关闭显示时间", 10};  // ... after this many idle minutes
inline constexpr FlagField 自动运行{"自动运行"};  // started with Windows
}  // namespace field

// A stored boolean as the program reads it: true only for a stored true, so Null reads as false.
bool AsBool(const Value& value);

// The stored password as the windows compare it: its text, or for Null (no password kept) the
// encoded initial password, which the lock window shows, so that such a row never locks anyone
// out for good. Nothing for a value of another kind.
std::optional<std::string> AsPassword(const Value& value);

// A stored number of minutes, in the two forms the windows take it.
class Minutes {
 public:
  Minutes(const Value& stored, int preset);

  // To count idle time by: whole minutes (nearest, halves to even) clamped to the 32-bit range, so
  // that no stored value can overflow; the preset where no number is stored (Null, NaN).
  std::int32_t whole() const;
  // As the run-parameters dialog shows it: a whole number as plain digits, any other as the
  // shortest text that reads back the same; the preset where no finite number is stored.
  std::string text() const;

 private:
  std::optional<double> stored_;  // nothing for Null
  int preset_;
};

// The row opened for one event handler: read and written field by field, committed in one go. It
// closes on every way out, exceptions included, and drops whatever was not committed. The store's
// StoreError passes through.
class SettingsRow {
 public:
  explicit SettingsRow(SettingsStore& store) : store_(store), open_(store) {}

  bool read(FlagField field) const { return AsBool(store_.ReadField(field.name)); }
  Minutes read(MinutesField field) const { return {store_.ReadField(field.name), field.preset}; }
  std::optional<std::string> read(PasswordField field) const { return AsPassword(store_.ReadField(field.name)); }

  void write(FlagField field, bool on) { store_.WriteField(field.name, on); }
  void write(MinutesField field, double minutes) { store_.WriteField(field.name, minutes); }
  void write(PasswordField field, std::string encoded) { store_.WriteField(field.name, std::move(encoded)); }
  void commit() { store_.CommitRow(); }

 private:
  SettingsStore& store_;
  RowScope open_;
};

}  // namespace store
