// Any file as stop.sys: the store reads it or refuses it with a StoreError, and never faults or
// hangs. A file it refuses is left byte for byte as it was; a file it reads gives each field a value
// of that field's kind; a commit is what a new connection reads, and a failed one leaves the row.
#include <sqlite3.h>
#include <stdlib.h>  // mkdtemp

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "require.h"
#include "store/encode_password.h"
#include "store/schema.h"
#include "store/settings_row.h"
#include "store/settings_store.h"

namespace {

namespace fs = std::filesystem;
using fuzz::Require;
using store::SettingsStore;
using store::StoreError;
using store::Value;
using store::schema::Fits;
using store::schema::Kind;
using store::schema::kFields;
using store::schema::Values;

// A folder of this process's own, holding stop.sys; gone when the process ends normally.
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
    Require(mkdtemp(name.data()) != nullptr, "cannot make a temporary folder");
    path_ = name;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  std::string Name() const { return path_.string(); }

  // Leaves `bytes` as stop.sys, alone: no journal of an earlier input rolls back into it.
  void Write(std::string_view bytes) const {
    std::error_code ignored;
    fs::remove(path_ / "stop.sys-journal", ignored);
    std::ofstream(path_ / "stop.sys", std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                               static_cast<std::streamsize>(bytes.size()));
  }

  std::string Read() const {
    std::ifstream in(path_ / "stop.sys", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  fs::path path_;
};

// The row as a new connection reads it; nothing if the store refuses the file now.
std::optional<Values> ReadRow(const Folder& folder) {
  try {
    SettingsStore settings;
    settings.Connect(folder.Name());
    store::RowScope row(settings);
    Values values;
    for (std::size_t i = 0; i < kFields.size(); ++i) values[i] = settings.ReadField(kFields[i].name);
    return values;
  } catch (const StoreError&) {
    return std::nullopt;
  }
}

// Other values of each field's kind, picked by the input.
Values Changed(const Values& stored, std::string_view input) {
  Values changed;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    switch (kFields[i].kind) {
      case Kind::Text: changed[i] = store::EncodePassword(input.substr(0, 10)); break;
      case Kind::Boolean: changed[i] = !store::AsBool(stored[i]); break;
      case Kind::Number: changed[i] = static_cast<double>(store::Minutes(stored[i], 4).whole()) + 1; break;
    }
  }
  return changed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Folder folder;
  // SQLite's own random numbers (journal nonces) from one seed, so that an input runs alike every time.
  sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, 1, nullptr);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  folder.Write(input);

  SettingsStore settings;
  try {
    settings.Connect(folder.Name());
  } catch (const StoreError&) {
    Require(folder.Read() == input, "a refused file was changed");
    return 0;
  }

  Values stored;
  try {
    settings.OpenRow();
  } catch (const StoreError&) {
    return 0;
  }
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    stored[i] = settings.ReadField(kFields[i].name);
    Require(Fits(kFields[i].kind, stored[i]), "a field reads as a value of another kind");
    store::AsBool(stored[i]);
    store::AsPassword(stored[i]);
    const store::Minutes minutes(stored[i], 5);
    minutes.whole();
    minutes.text();
  }

  // Some fields changed, which ones picked by the input's last byte (none for an empty input).
  Values wanted = stored;
  const Values changed = Changed(stored, input);
  const unsigned pick = size > 0 ? data[size - 1] : 0u;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if ((pick >> (i % 8) & 1) == 0) continue;
    settings.WriteField(kFields[i].name, changed[i]);
    wanted[i] = changed[i];
    Require(settings.ReadField(kFields[i].name) == changed[i], "a held change does not read back");
  }
  bool committed = true;
  try {
    settings.CommitRow();
  } catch (const StoreError&) {
    committed = false;
  }
  settings.CloseRow();

  const std::optional<Values> reread = ReadRow(folder);
  Require(!committed || reread, "a committed store is refused by the next connection");
  if (reread) Require(*reread == (committed ? wanted : stored), "a new connection reads another row");
  return 0;
}
