// Writing a fresh stop.sys: used by the build and by tests, never by the program itself, which
// keeps std::filesystem out of Velmora.exe.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "encode_password.h"
#include "schema.h"
#include "settings_store.h"
#include "sqlite_db.h"

namespace store {

using namespace schema;
namespace fs = std::filesystem;

namespace {

fs::path Utf8Path(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// A file written under a temporary name and renamed into place once complete. Until then it goes,
// with its journal, on every way out, so that a failure is thrown to the caller and leaves nothing.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) { Remove(); }
  ~TemporaryFile() {
    if (!renamed_) Remove();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }

  void RenameTo(const std::string& path) {
    std::error_code error;
    fs::rename(Utf8Path(path_), Utf8Path(path), error);
    if (error) throw StoreError(Problem::Io, "cannot replace " + path + ": " + error.message());
    renamed_ = true;
  }

 private:
  void Remove() const {
    std::error_code ignored;
    fs::remove(Utf8Path(path_), ignored);
    fs::remove(Utf8Path(path_ + "-journal"), ignored);
  }

  std::string path_;
  bool renamed_ = false;
};

}  // namespace

void CreateFreshStore(const std::string& path) {
  TemporaryFile temp(path + ".new");
  {
    sqlite::Database db(temp.path(), sqlite::OpenMode::Create);
    sqlite::Transaction transaction(db);
    std::string columns;
    for (const Field& field : kFields) {
      if (!columns.empty()) columns += ", ";
      columns += Quoted(field.name);
      columns += ' ';
      columns += TypeName(field.kind);
    }
    db.Exec("PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
            "PRAGMA user_version = " + std::to_string(kStoreVersion) + ";" +
            "CREATE TABLE " + Quoted(kTable) + " (" + columns + ")");
    const Values initial{EncodePassword(kInitialPassword), false, false, false,
                         static_cast<double>(field::屏保时间.preset), false, false,
                         static_cast<double>(field::关闭显示时间.preset), false};
    {
      auto insert = db.Prepare("INSERT INTO " + Quoted(kTable) + " (" + FieldList() +
                               ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
      for (std::size_t i = 0; i < initial.size(); ++i) insert.Bind(static_cast<int>(i) + 1, initial[i]);
      insert.Step();
    }
    transaction.Commit();
  }
  temp.RenameTo(path);
}

}  // namespace store
