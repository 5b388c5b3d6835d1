// The settings store: stop.sys, an SQLite file holding table 密码 with exactly one row (the encoded
// unlock password and the run parameters). Every event handler that needs a setting opens the row,
// reads or writes fields, commits if it wrote and closes the row again; nothing is cached between
// handlers, so what one window commits is what the next one reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace store {

namespace sqlite {
class Database;
}

// A field's value: Null (std::monostate), a boolean, a number or UTF-8 text. Text may hold NULs.
using Value = std::variant<std::monostate, bool, double, std::string>;

// What went wrong; the program turns each kind into its own message.
enum class Problem {
  FileMissing,   // there is no stop.sys at that path
  Damaged,       // not an SQLite file, empty, or damaged inside
  OldFormat,     // the Access (Jet) database of the program's old release
  NotOurs,       // an SQLite file, but not ours: foreign application_id or version, other tables or fields
  NoRow,         // table 密码 holds no row
  UnknownField,  // no field of that name
  Busy,          // another program holds the file locked for longer than the busy timeout
  ReadOnly,      // the file or its folder may not be written
  Io,            // the system could not read or write the file
};

// Every failure of the store: its kind, for the user, and an English detail.
class StoreError : public std::runtime_error {
 public:
  StoreError(Problem problem, const std::string& detail);  // detail: English, for logs and tests
  Problem problem() const noexcept { return problem_; }

 private:
  Problem problem_;
};

// The platform's path separator.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The store's full name in `folder`: the folder, the separator and "stop.sys". The folder is joined
// as reported, so a drive root ("C:\") gives "C:\\stop.sys", which Windows takes.
std::string SettingsFileName(std::string_view folder, char separator = kPathSeparator);

// The password of a fresh store.
inline constexpr std::string_view kInitialPassword = "408317";

// Writes a fresh store at `path` (UTF-8), replacing any file there in one rename: the encoded initial
// password 408317, every boolean false, and the minutes at their presets (settings_row.h). Throws
// StoreError.
void CreateFreshStore(const std::string& path);

// Identifies a Velmora store in the SQLite header (PRAGMA application_id); 'VLMR'.
inline constexpr std::int32_t kApplicationId = 0x564C4D52;
inline constexpr std::int32_t kStoreVersion = 1;  // PRAGMA user_version

// A connection to stop.sys, and its row while a handler has it open.
class SettingsStore {
 public:
  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens SettingsFileName(folder) (UTF-8) for reading and writing; never creates it. Refuses, with
  // the file left byte for byte as it was, anything but a store of ours with exactly one row (the old
  // release's Access file as OldFormat). Falls back to reading only where the system refuses writing;
  // CommitRow then reports ReadOnly.
  void Connect(std::string_view folder);

  // Reads the first row afresh from the file; a file deleted since Connect is reported missing
  // rather than read through the connection that still holds it. std::logic_error while the row is open.
  void OpenRow();

  // Field names match regardless of ASCII letter case ("Win屏保" is win屏保). A boolean field gives
  // bool or Null, a number field double or Null, 密码 text or Null; a change held by WriteField is
  // what reads back. std::logic_error while the row is closed.
  Value ReadField(std::string_view name) const;

  // Holds the change until CommitRow. The value must be Null or of the field's kind (else
  // std::invalid_argument). std::logic_error while the row is closed.
  void WriteField(std::string_view name, Value value);

  // Writes all held changes in one transaction; on failure the stored row stays exactly as it was
  // and the changes stay held. Nothing held: nothing written. std::logic_error while the row is closed.
  void CommitRow();

  // Drops the row and whatever it holds uncommitted. Closing a closed row does nothing.
  void CloseRow() noexcept;

  static constexpr std::size_t kFieldCount = 9;

 private:
  struct Row {
    std::int64_t rowid = 0;
    std::array<Value, kFieldCount> values;
    std::array<bool, kFieldCount> held{};
  };

  void RequireOpenRow(const char* operation) const;

  std::unique_ptr<sqlite::Database> db_;
  std::string path_;
  std::optional<Row> row_;
};

// Opens the row for one handler and closes it on every way out, exceptions included.
class RowScope {
 public:
  explicit RowScope(SettingsStore& store) : store_(store) { store_.OpenRow(); }
  ~RowScope() { store_.CloseRow(); }
  RowScope(const RowScope&) = delete;
  RowScope& operator=(const RowScope&) = delete;

 private:
  SettingsStore& store_;
};

}  // namespace store
