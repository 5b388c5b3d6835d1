/*
 * Unit tests for the settings store: how its file is named, how stored values are read as booleans
 * and minutes, and how SettingsStore connects to a real SQLite file, reads, writes and commits. A
 * fixture gives each test a fresh store in a folder of its own. Tests then change that file
 * through a separate SQLite connection or raw byte writes, and check which Problem the store
 * reports. They also check that the file's bytes and the folder's list of files stay as they were.
 * Calls go Connect, then OpenRow, then ReadField or WriteField, then CommitRow and CloseRow;
 * RowScope and SettingsRow open a row for a block.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "old_access_file.h"
#include "store/encode_password.h"
#include "store/settings_row.h"
#include "store/settings_store.h"
#include "store/sqlite_db.h"

namespace {

namespace fs = std::filesystem;
using store::EncodePassword;
using store::Problem;
using store::RowScope;
using store::SettingsStore;
using store::StoreError;
using store::Value;

// The store takes UTF-8 paths, whatever the system's narrow encoding.
std::string Utf8(const fs::path& path) {
  // u8string yields char8_t, so its bytes are copied one for one into a plain std::string,
  // unchanged.
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// Runs the operation and returns the Problem carried by any StoreError it throws, or nullopt if it
// returns normally; any other exception passes through to the test.
template <class F>
std::optional<Problem> ProblemOf(F&& operation) {
  try {
    operation();
  } catch (const StoreError& error) {
    return error.problem();
  }
  return std::nullopt;
}

TEST(SettingsFileNameTest, JoinsFolderAndName) {
  EXPECT_EQ(store::SettingsFileName("C:\\Program Files\\Velmora", '\\'), "C:\\Program Files\\Velmora\\stop.sys");
  EXPECT_EQ(store::SettingsFileName("C:\\", '\\'), "C:\\\\stop.sys") << "a drive root doubles the separator";
  EXPECT_EQ(store::SettingsFileName("/opt/velmora", '/'), "/opt/velmora/stop.sys");
  // With no separator given, the platform's kPathSeparator is used.
  EXPECT_EQ(store::SettingsFileName("dir"), std::string("dir") + store::kPathSeparator + "stop.sys");
}

TEST(StoredValueTest, BooleansAndMinutesAsTheProgramReadsThem) {
  EXPECT_FALSE(store::AsBool(Value{}));
  EXPECT_FALSE(store::AsBool(Value{false}));
  EXPECT_TRUE(store::AsBool(Value{true}));

  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
  // Each case gives a stored value, the whole minutes expected from it, and the text expected from
  // it, with 7 as the preset.
  const struct {
    Value stored;
    std::int32_t whole;  // to count idle time by
    const char* text;    // as the run-parameters dialog shows it
  } cases[] = {
      {546.0, 546, "546"},        {2.5, 2, "2.5"},           {3.5, 4, "3.5"},
      {-0.5, 0, "-0.5"},          {1e15, kMost, "1e+15"},    {1e300, kMost, "1e+300"},
      {-1e300, kLeast, "-1e+300"}, {kInfinity, kMost, "7"}, {-kInfinity, kLeast, "7"},
      {std::nan(""), 7, "7"},     {Value{}, 7, "7"},  // no number: the preset
  };
  for (const auto& c : cases) {
    const store::Minutes minutes(c.stored, 7);
    EXPECT_EQ(minutes.whole(), c.whole) << testing::PrintToString(c.stored);
    EXPECT_EQ(minutes.text(), c.text) << testing::PrintToString(c.stored);
  }
}

// Each test works on a fresh store in a folder of its own, named with Chinese characters so that
// every path reaches SQLite as UTF-8.
class StoreTest : public testing::Test {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / u8"velmora-设置-";
    // A random suffix keeps repeated or parallel runs from sharing a folder.
    dir_ += std::to_string(std::random_device{}());
    fs::create_directories(dir_);
    path_ = dir_ / "stop.sys";
    // file_ is built by SettingsFileName, as the store builds it, so it names the same file as
    // path_.
    file_ = store::SettingsFileName(folder());
    store::CreateFreshStore(file_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string folder() const { return Utf8(dir_); }

  // Reads the whole file as raw bytes, so tests can prove it is unchanged byte for byte.
  std::string Bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  void WriteBytes(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }

  // Uses a connection of its own, closed when this returns, so the store sees the change as coming
  // from another writer.
  void Exec(const std::string& sql) const {
    store::sqlite::Database db(file_, store::sqlite::OpenMode::ReadWrite);
    db.Exec(sql);
  }

  // Lists every name in the folder, so a journal or temporary file left beside stop.sys shows up.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path dir_;
  fs::path path_;     // stop.sys, for the test's own file access
  std::string file_;  // the same as the store names it, UTF-8
};

TEST_F(StoreTest, FreshStoreHoldsTheInitialRow) {
  EXPECT_EQ(Files(), std::set<std::string>{"stop.sys"});
  SettingsStore settings;
  settings.Connect(folder());
  RowScope row(settings);
  // The password is kept encoded, so it is compared with the encoding of the expected text.
  EXPECT_EQ(settings.ReadField("密码"), Value{EncodePassword("408317")});
  for (const char* name : {"直接锁定", "全屏", "屏保", "win屏保", "关闭显示", "自动运行"}) {
    EXPECT_EQ(settings.ReadField(name), Value{false}) << name;
  }
  EXPECT_EQ(settings.ReadField("屏保时间"), Value{5.0});
  EXPECT_EQ(settings.ReadField("关闭显示时间"), Value{10.0});
}

// A file that is not a store is overwritten. Creating in a folder that does not exist fails with
// Problem::Io and leaves the test folder untouched.
TEST_F(StoreTest, CreateFreshStoreReplacesAFileAndFailsCleanly) {
  WriteBytes("not a store");
  store::CreateFreshStore(file_);
  SettingsStore settings;
  EXPECT_NO_THROW(settings.Connect(folder()));
  EXPECT_EQ(Files(), std::set<std::string>{"stop.sys"});

  const std::string nowhere = store::SettingsFileName(Utf8(dir_ / "missing"));
  EXPECT_EQ(ProblemOf([&] { store::CreateFreshStore(nowhere); }), Problem::Io);
  EXPECT_EQ(Files(), std::set<std::string>{"stop.sys"});
}

TEST_F(StoreTest, CommitWritesHeldChangesTogether) {
  SettingsStore writer;
  SettingsStore reader;
  writer.Connect(folder());
  reader.Connect(folder());

  writer.OpenRow();
  writer.WriteField("密码", EncodePassword("password."));  // its last code is zero
  // Field names match regardless of letter case: "Win屏保", "WIN屏保" and "win屏保" all name one field.
  writer.WriteField("Win屏保", true);
  writer.WriteField("屏保时间", 12.5);
  EXPECT_EQ(writer.ReadField("WIN屏保"), Value{true});  // a held change reads back

  reader.OpenRow();
  // A second connection sees only committed data, so the writer's held changes are invisible here.
  EXPECT_EQ(reader.ReadField("win屏保"), Value{false});  // but is not in the file yet
  reader.CloseRow();

  writer.CommitRow();
  writer.CloseRow();

  RowScope row(reader);
  EXPECT_EQ(reader.ReadField("win屏保"), Value{true});
  EXPECT_EQ(reader.ReadField("屏保时间"), Value{12.5});
  const Value stored = reader.ReadField("密码");
  EXPECT_EQ(stored, Value{EncodePassword("password.")});
  // The trailing '.' must survive the round trip: without it, the stored value would match the
  // shorter password.
  EXPECT_NE(stored, Value{EncodePassword("password")});
}

TEST_F(StoreTest, CloseWithoutCommitLeavesTheFileAsItWas) {
  const std::string before = Bytes();
  SettingsStore settings;
  settings.Connect(folder());
  settings.OpenRow();
  settings.WriteField("全屏", true);
  settings.WriteField("关闭显示时间", 30.0);
  settings.CloseRow();
  // Uncommitted writes must leave no trace in the file, not even a changed header.
  EXPECT_EQ(Bytes(), before);

  RowScope row(settings);
  EXPECT_EQ(settings.ReadField("全屏"), Value{false});
  EXPECT_EQ(settings.ReadField("关闭显示时间"), Value{10.0});
}

TEST_F(StoreTest, EmptyFieldsReadAsNull) {
  // NULLs are put in from outside, since the store's own writes are typed.
  Exec("UPDATE 密码 SET 密码 = NULL, 全屏 = NULL, 屏保时间 = NULL");
  SettingsStore settings;
  settings.Connect(folder());
  RowScope row(settings);
  EXPECT_EQ(settings.ReadField("密码"), Value{});
  EXPECT_EQ(settings.ReadField("全屏"), Value{});
  EXPECT_EQ(settings.ReadField("屏保时间"), Value{});
}

// The typed row reads each field as the windows take it, writes it in its kind, and closes on every
// way out: an exception drops what it held uncommitted.
TEST_F(StoreTest, TheTypedRowReadsWritesAndClosesOnEveryWayOut) {
  namespace field = store::field;
  SettingsStore settings;
  settings.Connect(folder());
  {
    store::SettingsRow row(settings);
    EXPECT_EQ(row.read(field::密码), EncodePassword("408317"));
    // 5.0 shows as "5", with no decimal point.
    EXPECT_EQ(row.read(field::屏保时间).text(), "5") << "a fresh store holds the presets";
    EXPECT_EQ(row.read(field::关闭显示时间).whole(), 10);
    row.write(field::win屏保, true);
    row.write(field::关闭显示时间, 2.5);
    row.write(field::密码, EncodePassword("7777"));
    row.commit();
  }
  // The row is destroyed during unwinding without commit, so its held write to 全屏 must be dropped.
  EXPECT_THROW(
      {
        store::SettingsRow row(settings);
        row.write(field::全屏, true);
        throw std::runtime_error("a handler fails");
      },
      std::runtime_error);
  {
    store::SettingsRow row(settings);
    EXPECT_TRUE(row.read(field::win屏保));
    EXPECT_FALSE(row.read(field::全屏)) << "the change held when the handler failed is gone";
    EXPECT_EQ(row.read(field::关闭显示时间).text(), "2.5");
    EXPECT_EQ(row.read(field::密码), EncodePassword("7777"));
  }
  // Through the typed row, NULL fields fall back to presets: the initial password, false, and 5
  // minutes.
  Exec("UPDATE 密码 SET 密码 = NULL, 全屏 = NULL, 屏保时间 = NULL");
  store::SettingsRow row(settings);
  EXPECT_EQ(row.read(field::密码), EncodePassword("408317")) << "no password kept: the initial one opens";
  EXPECT_FALSE(row.read(field::全屏));
  EXPECT_EQ(row.read(field::屏保时间).whole(), 5);
}

TEST_F(StoreTest, AFileDeletedWhileConnectedIsMissingNotReadThroughTheOldHandle) {
  SettingsStore settings;
  settings.Connect(folder());
  // The file is removed while the connection from Connect still exists; the next OpenRow must look
  // for the file again.
  std::filesystem::remove(file_);
  try {
    settings.OpenRow();
    FAIL() << "a deleted file still opened";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.problem(), store::Problem::FileMissing);
  }
}

// Calls in the wrong order throw std::logic_error. A value of the wrong kind throws
// std::invalid_argument. A field name that does not match throws StoreError with UnknownField.
TEST_F(StoreTest, MisuseIsReported) {
  SettingsStore settings;
  EXPECT_THROW(settings.OpenRow(), std::logic_error);  // before Connect
  settings.Connect(folder());
  EXPECT_THROW(settings.ReadField("全屏"), std::logic_error);
  EXPECT_THROW(settings.WriteField("全屏", true), std::logic_error);
  EXPECT_THROW(settings.CommitRow(), std::logic_error);

  RowScope row(settings);
  EXPECT_THROW(settings.OpenRow(), std::logic_error);
  EXPECT_THROW(settings.WriteField("屏保时间", std::string("5")), std::invalid_argument);
  // Names are not trimmed: a trailing space makes the field unknown.
  EXPECT_EQ(ProblemOf([&] { settings.ReadField("密码 "); }), Problem::UnknownField);
}

TEST_F(StoreTest, RefusesWhatIsNotAStoreAndLeavesItAlone) {
  // Keeps every field name but gives 屏保时间 TEXT, so only a type check can tell it from the real
  // table.
  const std::string kOtherSchema =
      "DROP TABLE 密码; CREATE TABLE 密码 (密码 TEXT, 直接锁定 BOOLEAN, 全屏 BOOLEAN, 屏保 BOOLEAN, "
      "屏保时间 TEXT, win屏保 BOOLEAN, 关闭显示 BOOLEAN, 关闭显示时间 REAL, 自动运行 BOOLEAN); "
      "INSERT INTO 密码 DEFAULT VALUES";
  const struct {
    const char* name;
    std::function<void(StoreTest&)> make;
    Problem expected;
  } cases[] = {
      {"missing", [](StoreTest& t) { fs::remove(t.path_); }, Problem::FileMissing},
      {"empty", [](StoreTest& t) { t.WriteBytes(""); }, Problem::Damaged},
      {"not SQLite", [](StoreTest& t) { t.WriteBytes("[Settings]\r\nPassword=408317\r\n"); }, Problem::Damaged},
      {"the old release's Access file", [](StoreTest& t) { t.WriteBytes(test::OldAccessFile()); },
       Problem::OldFormat},
      {"its signature elsewhere", [](StoreTest& t) { t.WriteBytes(test::OldAccessFile().substr(4)); },
       Problem::Damaged},
      {"damaged table page",
       [](StoreTest& t) {
         std::string bytes = t.Bytes();
         // Overwrites n/2 bytes from offset n/2 with 0xA5, keeping the size. For n = 9 that covers
         // bytes 4 to 7 and leaves byte 8.
         bytes.replace(bytes.size() / 2, bytes.size() / 2, bytes.size() / 2, '\xA5');
         t.WriteBytes(bytes);
       },
       Problem::Damaged},
      {"password running on into the row's own page",
       [](StoreTest& t) {
         // Writing a setting would rewrite the row under the password, which then no longer unlocks.
         t.Exec("UPDATE 密码 SET 密码 = printf('%.*c', 5000, 'p')");
         std::string bytes = t.Bytes();
         // After the last stored 'p' comes the 4-byte big-endian number of the next page, here 3;
         // link + 7 is its low byte.
         const std::size_t link = bytes.find(std::string("pppp\0\0\0\3", 8));  // to its first overflow page
         ASSERT_NE(link, std::string::npos);
         bytes[link + 7] = '\2';  // now the table's own page
         t.WriteBytes(bytes);
       },
       Problem::Damaged},
      {"text in a boolean", [](StoreTest& t) { t.Exec("UPDATE 密码 SET 全屏 = 'yes'"); }, Problem::Damaged},
      {"foreign application_id", [](StoreTest& t) { t.Exec("PRAGMA application_id = 0"); }, Problem::NotOurs},
      {"newer version", [](StoreTest& t) { t.Exec("PRAGMA user_version = 2"); }, Problem::NotOurs},
      {"field missing", [](StoreTest& t) { t.Exec("ALTER TABLE 密码 DROP COLUMN 自动运行"); }, Problem::NotOurs},
      {"field of another type", [&](StoreTest& t) { t.Exec(kOtherSchema); }, Problem::NotOurs},
      {"a trigger", [](StoreTest& t) { t.Exec("CREATE TRIGGER t AFTER UPDATE ON 密码 BEGIN SELECT 1; END"); },
       Problem::NotOurs},
      {"two rows", [](StoreTest& t) { t.Exec("INSERT INTO 密码 DEFAULT VALUES"); }, Problem::NotOurs},
      {"no row", [](StoreTest& t) { t.Exec("DELETE FROM 密码"); }, Problem::NoRow},
  };
  // Every case starts from a fresh store, so one case's damage cannot leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store::CreateFreshStore(file_);
    c.make(*this);
    const std::set<std::string> files = Files();
    // Snapshots taken after the damage: a failed Connect must neither repair nor alter anything,
    // nor leave files behind.
    const std::string before = Bytes();

    SettingsStore settings;
    EXPECT_EQ(ProblemOf([&] { settings.Connect(folder()); }), c.expected);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Files(), files);  // no journal left behind
  }
}

TEST_F(StoreTest, FailedCommitLeavesTheRowAsItWas) {
  const struct {
    const char* name;
    const char* lock;
  } holders[] = {
      {"another writer", "BEGIN IMMEDIATE"},
      {"a reader", "BEGIN; SELECT count(*) FROM 密码"},
  };
  // Both holders keep a transaction open on another connection; either lock must make the commit
  // fail with Busy.
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.name);
    store::CreateFreshStore(file_);
    SettingsStore settings;
    settings.Connect(folder());
    settings.OpenRow();
    // These writes are only held by the row, so the file should still match the snapshot taken
    // next.
    settings.WriteField("密码", EncodePassword("7777"));
    settings.WriteField("全屏", true);
    const std::string before = Bytes();
    {
      // The inner scope closes this connection, releasing its lock before the checks that follow.
      store::sqlite::Database other(file_, store::sqlite::OpenMode::ReadWrite);
      other.Exec(holder.lock);
      EXPECT_EQ(ProblemOf([&] { settings.CommitRow(); }), Problem::Busy);
      EXPECT_EQ(Bytes(), before);
    }
    // Once the lock is gone, the failed commit must have left no extra file beside stop.sys.
    EXPECT_EQ(Files(), std::set<std::string>{"stop.sys"});

    SettingsStore reader;
    reader.Connect(folder());
    reader.OpenRow();
    EXPECT_EQ(reader.ReadField("全屏"), Value{false});
    EXPECT_EQ(reader.ReadField("密码"), Value{EncodePassword("408317")});
    reader.CloseRow();

    // The failed commit left the row open with its changes held, so committing again without
    // rewriting them succeeds.
    settings.CommitRow();  // once the file is free, the changes still held go through
    RowScope row(reader);
    EXPECT_EQ(reader.ReadField("全屏"), Value{true});
    EXPECT_EQ(reader.ReadField("密码"), Value{EncodePassword("7777")});
  }
}

}  // namespace
