// The SQLite calls of the store, each result checked and turned into a StoreError.
#include "sqlite_db.h"

#include <sqlite3.h>

#include <new>

namespace store::sqlite {
namespace {

// Extended result codes are on (SQLITE_OPEN_EXRESCODE), so the low byte picks the primary code:
// SQLITE_BUSY_RECOVERY, 261, masks to 5, SQLITE_BUSY, and reads as Busy. Codes not listed, such as
// SQLITE_IOERR_SHORT_READ, become Io.
Problem ProblemOf(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Problem::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return Problem::ReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return Problem::Damaged;
    case SQLITE_ERROR:  // our statements fail this way only on tables or fields that are not ours
      return Problem::NotOurs;
    default:
      return Problem::Io;
  }
}

// Running out of memory surfaces as std::bad_alloc, not as a StoreError. The detail comes from the
// connection when there is one, else from SQLite's generic text for the code.
[[noreturn]] void Fail(sqlite3* db, int rc) {
  if (rc == SQLITE_NOMEM) throw std::bad_alloc();
  throw StoreError(ProblemOf(rc), std::string("SQLite: ") + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

void Check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK) Fail(db, rc);
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) {
  Check(db, sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// A boolean is stored as the integer 0 or 1, which ToValue reads back as true for any nonzero
// number. SQLITE_TRANSIENT has SQLite copy the text, so `value` may go before Step.
void Statement::Bind(int index, const Value& value) {
  sqlite3* db = sqlite3_db_handle(stmt_);
  if (std::holds_alternative<std::monostate>(value)) {
    Check(db, sqlite3_bind_null(stmt_, index));
  } else if (const bool* b = std::get_if<bool>(&value)) {
    Check(db, sqlite3_bind_int(stmt_, index, *b ? 1 : 0));
  } else if (const double* d = std::get_if<double>(&value)) {
    Check(db, sqlite3_bind_double(stmt_, index, *d));
  } else {
    const std::string& text = std::get<std::string>(value);
    Check(db, sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  }
}

void Statement::Bind(int index, std::int64_t value) {
  Check(sqlite3_db_handle(stmt_), sqlite3_bind_int64(stmt_, index, value));
}

// Any result other than a row or the end throws. Fail never returns, so no value is missing after
// it.
bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(sqlite3_db_handle(stmt_), rc);
}

// Text or Real may convert a column's stored type, so a caller asks TypeOf first, as ToValue does.
ColumnType Statement::TypeOf(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return ColumnType::Integer;
    case SQLITE_FLOAT: return ColumnType::Real;
    case SQLITE_TEXT: return ColumnType::Text;
    case SQLITE_BLOB: return ColumnType::Blob;
    default: return ColumnType::Null;
  }
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::Real(int column) const { return sqlite3_column_double(stmt_, column); }

// A Null column gives an empty string. Taking the byte count keeps NULs inside the text.
std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int bytes = sqlite3_column_bytes(stmt_, column);  // after the text, as SQLite asks
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(bytes));
}

// A failed open still yields a handle. Its message is read first, then the handle is closed before
// the throw.
Database::Database(const std::string& path, OpenMode mode) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE |
                    (mode == OpenMode::Create ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    if (rc == SQLITE_NOMEM) throw std::bad_alloc();
    const std::string detail = "cannot open " + path + ": " + sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError(ProblemOf(rc), detail);
  }
  // A file locked by another program is retried for up to kBusyTimeoutMs before the call fails as
  // Busy.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Database::~Database() { sqlite3_close(db_); }

void Database::Exec(const std::string& sql) { Check(db_, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr)); }

// A statement that yields no row reads as 0.
std::int64_t Database::QueryInt(std::string_view sql) {
  Statement statement(db_, sql);
  return statement.Step() ? statement.Int(0) : 0;
}

// CommitRow requires exactly 1 here; 0 means the row was deleted behind the store.
std::int64_t Database::Changes() const { return sqlite3_changes64(db_); }

bool Database::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

// This reads raw bytes through SQLite's file layer rather than as pages, so a file that is not
// SQLite, such as the old Jet one, can still be inspected.
std::string Database::Head(int bytes) {
  sqlite3_file* file = nullptr;
  Check(db_, sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file));
  std::string head(static_cast<std::size_t>(bytes), '\0');
  if (file == nullptr || file->pMethods == nullptr) return head;
  const int rc = file->pMethods->xRead(file, head.data(), bytes, 0);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) Fail(db_, rc);  // a short read fills with zeros
  return head;
}

// IMMEDIATE takes the write lock now, so a conflict fails here as Busy, before the UPDATE is
// prepared.
Transaction::Transaction(Database& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

// Once committed, or once SQLite has already rolled back, autocommit is on again and there is
// nothing to undo.
Transaction::~Transaction() {
  if (!db_.InTransaction()) return;
  try {
    db_.Exec("ROLLBACK");
  } catch (const StoreError&) {
    // Nothing more to do: SQLite rolls a transaction back when it cannot continue it.
  }
}

// If COMMIT throws, the transaction is usually still open, and the destructor rolls it back.
void Transaction::Commit() { db_.Exec("COMMIT"); }

// This asks the default file layer, the same one sqlite3_open_v2 uses. sqlite3_initialize is
// harmless when repeated.
bool FileExists(const std::string& path) {
  sqlite3_initialize();
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  int exists = 0;
  return vfs && vfs->xAccess(vfs, path.c_str(), SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && exists != 0;
}

}  // namespace store::sqlite
