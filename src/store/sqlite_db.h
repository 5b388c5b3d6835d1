// A thin owner of SQLite connections and statements for the store (and for tests that build odd
// files). Every SQLite failure becomes a StoreError of the matching kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace store::sqlite {

inline constexpr int kBusyTimeoutMs = 250;

enum class OpenMode { ReadWrite, Create };

// Whether a file with content exists at `path` (UTF-8), asked through SQLite's own file layer
// (which counts an empty file as none).
bool FileExists(const std::string& path);
enum class ColumnType { Integer, Real, Text, Blob, Null };

// A prepared statement, finalised when it goes.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1. Text is bound with its length, NULs included.
  void Bind(int index, const Value& value);
  void Bind(int index, std::int64_t value);

  // Runs to the next row; false once done.
  bool Step();

  // Columns count from 0.
  ColumnType TypeOf(int column) const;
  std::int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A connection to one database file, closed when it goes.
class Database {
 public:
  // `path` is UTF-8. ReadWrite never creates the file.
  Database(const std::string& path, OpenMode mode);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs statements that return no rows.
  void Exec(const std::string& sql);
  Statement Prepare(std::string_view sql) { return Statement(db_, sql); }
  // The first column of the first row.
  std::int64_t QueryInt(std::string_view sql);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t Changes() const;
  // The first `bytes` bytes of the database file as they lie on disk (zeros past its end).
  std::string Head(int bytes);
  bool InTransaction() const;

 private:
  sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE on construction; rolls back on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& db_;
};

}  // namespace store::sqlite
