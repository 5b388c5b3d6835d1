// The settings store: the checks that tell a store of ours, and the row's reads and writes.
#include "settings_store.h"

#include <system_error>

#include "schema.h"
#include "sqlite_db.h"

namespace store {
using namespace schema;
namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::size_t FieldIndex(std::string_view name) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (EqualsIgnoringAsciiCase(kFields[i].name, name)) return i;
  }
  throw StoreError(Problem::UnknownField, "table 密码 has no field " + std::string(name));
}

// A stored value as its field's kind. SQLite keeps whatever it is given, so a value of another
// kind means someone else wrote the file.
Value ToValue(const sqlite::Statement& row, int column, const Field& field) {
  const sqlite::ColumnType type = row.TypeOf(column);
  if (type == sqlite::ColumnType::Null) return {};
  const bool numeric = type == sqlite::ColumnType::Integer || type == sqlite::ColumnType::Real;
  if (field.kind == Kind::Boolean && numeric) return row.Real(column) != 0.0;
  if (field.kind == Kind::Number && numeric) return row.Real(column);
  if (field.kind == Kind::Text && type == sqlite::ColumnType::Text) return row.Text(column);
  throw StoreError(Problem::Damaged, "field " + std::string(field.name) + " holds a value of another kind");
}

// Reads the first row into `values` and returns its rowid.
std::int64_t ReadFirstRow(sqlite::Database& db, Values& values) {
  auto select = db.Prepare("SELECT rowid, " + FieldList() + " FROM " + Quoted(kTable) + " ORDER BY rowid LIMIT 1");
  if (!select.Step()) throw StoreError(Problem::NoRow, "table 密码 holds no row");
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    values[i] = ToValue(select, static_cast<int>(i) + 1, kFields[i]);
  }
  return select.Int(0);
}

[[noreturn]] void NotOurs(const std::string& why) { throw StoreError(Problem::NotOurs, why); }

// The old release kept its settings in an Access (Jet) database of the same name, whose header
// carries this signature at offset 4.
bool IsOldAccessFile(sqlite::Database& db) {
  constexpr std::string_view kJetSignature = "Standard Jet DB";
  constexpr int kOffset = 4;
  return db.Head(kOffset + static_cast<int>(kJetSignature.size())).substr(kOffset) == kJetSignature;
}

// Reads only: a file that is refused is left exactly as it was.
void CheckIsStore(sqlite::Database& db) {
  if (db.QueryInt("PRAGMA page_count") == 0) throw StoreError(Problem::Damaged, "the file is empty");
  if (const auto id = db.QueryInt("PRAGMA application_id"); id != kApplicationId) {
    NotOurs("application_id " + std::to_string(id) + " is not Velmora's");
  }
  if (const auto version = db.QueryInt("PRAGMA user_version"); version != kStoreVersion) {
    NotOurs("store version " + std::to_string(version) + "; this program reads version " +
            std::to_string(kStoreVersion));
  }
  {
    // Reading alone does not notice pages that two lists share (a password running on into the row's
    // own page): the first write would rewrite one under the other. SQLite's own check does.
    auto check = db.Prepare("PRAGMA quick_check(1)");
    if (const std::string verdict = check.Step() ? check.Text(0) : "no verdict"; verdict != "ok") {
      throw StoreError(Problem::Damaged, "the file is damaged inside: " + verdict);
    }
  }
  {
    auto objects = db.Prepare("SELECT type, name FROM sqlite_schema");
    int count = 0;
    bool table = false;
    while (objects.Step()) {
      ++count;
      table = table || (objects.Text(0) == "table" && objects.Text(1) == kTable);
    }
    if (count != 1 || !table) NotOurs("the file holds more or other than table 密码");
  }
  {
    auto columns = db.Prepare("PRAGMA table_info(" + Quoted(kTable) + ")");
    std::size_t count = 0;
    bool same = true;
    for (; columns.Step(); ++count) {
      same = same && count < kFields.size() && EqualsIgnoringAsciiCase(columns.Text(1), kFields[count].name) &&
             EqualsIgnoringAsciiCase(columns.Text(2), TypeName(kFields[count].kind));
    }
    if (!same || count != kFields.size()) NotOurs("table 密码 does not have the fields of a Velmora store");
  }
  const auto rows = db.QueryInt("SELECT count(*) FROM " + Quoted(kTable));
  if (rows > 1) NotOurs("table 密码 holds " + std::to_string(rows) + " rows instead of one");
  Values values;
  ReadFirstRow(db, values);  // no row, or a value of the wrong kind
}

}  // namespace

StoreError::StoreError(Problem problem, const std::string& detail) : std::runtime_error(detail), problem_(problem) {}

std::string SettingsFileName(std::string_view folder, char separator) {
  std::string name(folder);
  name += separator;
  name += "stop.sys";
  return name;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

void SettingsStore::Connect(std::string_view folder) {
  if (row_) throw std::logic_error("SettingsStore::Connect while the row is open");
  const std::string path = SettingsFileName(folder);
  std::unique_ptr<sqlite::Database> db;
  try {
    db = std::make_unique<sqlite::Database>(path, sqlite::OpenMode::ReadWrite);
  } catch (const StoreError&) {
    // SQLite tells a missing file only by failing to open it.
    if (!sqlite::FileExists(path)) throw StoreError(Problem::FileMissing, "there is no " + path);
    throw;
  }
  if (IsOldAccessFile(*db)) throw StoreError(Problem::OldFormat, path + " is the old release's Access database");
  CheckIsStore(*db);
  db_ = std::move(db);
  path_ = path;
}

void SettingsStore::OpenRow() {
  if (!db_) throw std::logic_error("SettingsStore::OpenRow before Connect");
  if (row_) throw std::logic_error("SettingsStore::OpenRow while the row is open");
  if (!sqlite::FileExists(path_)) throw StoreError(Problem::FileMissing, "there is no " + path_ + " any more");
  Row row;
  row.rowid = ReadFirstRow(*db_, row.values);
  row_ = std::move(row);
}

Value SettingsStore::ReadField(std::string_view name) const {
  RequireOpenRow("ReadField");
  return row_->values[FieldIndex(name)];
}

void SettingsStore::WriteField(std::string_view name, Value value) {
  RequireOpenRow("WriteField");
  const std::size_t i = FieldIndex(name);
  if (!Fits(kFields[i].kind, value)) {
    throw std::invalid_argument("field " + std::string(kFields[i].name) + " does not take a value of that kind");
  }
  row_->values[i] = std::move(value);
  row_->held[i] = true;
}

void SettingsStore::CommitRow() {
  RequireOpenRow("CommitRow");
  Row& row = *row_;
  std::string assignments;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (!row.held[i]) continue;
    if (!assignments.empty()) assignments += ", ";
    assignments += Quoted(kFields[i].name);
    assignments += " = ?";
  }
  if (assignments.empty()) return;

  sqlite::Transaction transaction(*db_);
  {
    auto update = db_->Prepare("UPDATE " + Quoted(kTable) + " SET " + assignments + " WHERE rowid = ?");
    int parameter = 0;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      if (row.held[i]) update.Bind(++parameter, row.values[i]);
    }
    update.Bind(++parameter, row.rowid);
    update.Step();
  }
  if (db_->Changes() != 1) throw StoreError(Problem::NoRow, "the row of table 密码 is gone");
  transaction.Commit();
  row.held.fill(false);
}

void SettingsStore::CloseRow() noexcept { row_.reset(); }

void SettingsStore::RequireOpenRow(const char* operation) const {
  if (!row_) throw std::logic_error(std::string("SettingsStore::") + operation + " while the row is closed");
}

}  // namespace store
