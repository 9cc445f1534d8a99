/*
 * Runs the settings store against real files in temporary directories: typed reads and writes,
 * reopening, deletion, damaged files, and the death of the writing process. Most tests share a
 * fixture whose directory outlives the stores opened in it, and they close one store before
 * opening the next, so the second sees only what reached the disk. The damage tests first build a
 * genuine database, spoil it, then expect one log line, an untouched copy set aside and a working
 * empty store. The last tests cover the process-wide current store, which has to be put back
 * afterwards, and a forked child killed while it writes.
 */
#include "engine/platform/stored_settings.h"
#include <fmt/format.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "tests/engine/platform/temp_dir.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

class StoredSettingsTest : public ::testing::Test {
 protected:
  // Uses the store's own file name, so the tests that plant a file here plant it exactly where
  // open() will look.
  fs::path file() const { return dir / StoredSettings::kFileName; }
  std::unique_ptr<StoredSettings> open() { return StoredSettings::open(file()); }
  // Files of the directory other than the store and its WAL companions.
  std::vector<fs::path> asideFiles() const {
    // Only names containing ".unreadable-" are collected. Directory iteration has no defined
    // order, so callers may compare the entries with each other but must not expect the older one
    // first.
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".unreadable-") != std::string::npos)
        out.push_back(e.path());
    return out;
  }
  // As a fixture member this is destroyed after the locals of the test body, so the directory is
  // still there while a store closes.
  test::TempDir dir;
};

// Without a second argument getInt falls back to 0; with one, that value comes back unchanged.
// Reading must not create the key either, which is why hasKey and typeOf are asked after the
// reads.
TEST_F(StoredSettingsTest, AbsentKeysGiveTheirDefaults) {
  auto s = open();
  EXPECT_EQ(s->getInt("level"), 0);
  EXPECT_EQ(s->getInt("level", 7), 7);
  EXPECT_EQ(s->getFloat("value", 0.5f), 0.5f);
  EXPECT_EQ(s->getString("brush", "1"), "1");
  EXPECT_FALSE(s->hasKey("level"));
  EXPECT_EQ(s->typeOf("level"), std::nullopt);
  EXPECT_TRUE(s->movedAside().empty());
}

TEST_F(StoredSettingsTest, ValuesComeBackExactlyAfterReopening) {
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  // The length is passed because the constructor taking only a pointer would stop at the zero byte
  // and leave just "a".
  const std::string kBinary("a\0b", 3);
  {
    // The inner block closes this store before the next open, so the reads below come from the
    // file and not from the memory of the writer.
    auto s = open();
    ASSERT_TRUE(s->setInt("max", std::numeric_limits<int32_t>::max()));
    ASSERT_TRUE(s->setInt("min", std::numeric_limits<int32_t>::min()));
    ASSERT_TRUE(s->setFloat("tenth", 0.1f));
    // The smallest subnormal float turns to zero if it is stored as short decimal text or flushed
    // on the way, so it checks that the bits survive.
    ASSERT_TRUE(s->setFloat("tiny", std::numeric_limits<float>::denorm_min()));
    ASSERT_TRUE(s->setFloat("inf", std::numeric_limits<float>::infinity()));
    ASSERT_TRUE(s->setFloat("nan", kNan));
    ASSERT_TRUE(s->setString("empty", ""));
    ASSERT_TRUE(s->setString("chinese", "清除缓存数据成功!!"));
    ASSERT_TRUE(s->setString("binary", kBinary));
    // Both key and value carry quotes and SQL. Pasted into a statement's text, the key would end
    // its literal and drop the table; bound as a parameter, it is only a string.
    ASSERT_TRUE(s->setString("x'); DROP TABLE stored_settings; --", "y'\"; --"));
  }
  auto s = open();
  EXPECT_EQ(s->getInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(s->getInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(s->getFloat("tenth"), 0.1f);
  EXPECT_EQ(s->getFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(s->getFloat("inf"), std::numeric_limits<float>::infinity());
  // NaN compares unequal to itself, so an equality check would fail even after a perfect round
  // trip.
  EXPECT_TRUE(std::isnan(s->getFloat("nan")));
  // An empty string is a stored value, not an absent key: the key exists, and the default given on
  // the next line must not be used.
  EXPECT_TRUE(s->hasKey("empty"));
  EXPECT_EQ(s->getString("empty", "default"), "");
  EXPECT_EQ(s->getString("chinese"), "清除缓存数据成功!!");
  EXPECT_EQ(s->getString("binary"), kBinary);
  EXPECT_EQ(s->getString("x'); DROP TABLE stored_settings; --"), "y'\"; --");
  EXPECT_EQ(s->getInt("max"), std::numeric_limits<int32_t>::max()) << "the table is still there";
}

// A key has one value and one type at a time. Writing a string over an integer replaces the row's
// type too, rather than leaving an integer and a string side by side under the same key.
TEST_F(StoredSettingsTest, ASetterReplacesValueAndType) {
  auto s = open();
  s->setInt("k", 3);
  s->setInt("k", 4);
  EXPECT_EQ(s->getInt("k"), 4);
  s->setString("k", "text");
  EXPECT_EQ(s->typeOf("k"), StoredType::String);
  EXPECT_EQ(s->getString("k"), "text");
}

TEST_F(StoredSettingsTest, AKeyOfAnotherTypeGivesTheDefaultAndIsLoggedOnce) {
  auto s = open();
  s->setString("coin", "12");
  s->setFloat("level", 2.5f);
  s->setInt("value", 3);
  // Installed after the setters, so only lines caused by the reads are counted.
  LogCapture log;
  EXPECT_EQ(s->getInt("coin", -1), -1);
  EXPECT_EQ(s->getInt("coin", -1), -1);
  EXPECT_EQ(s->getInt("level", 9), 9);
  EXPECT_EQ(s->getString("value", "d"), "d");
  // Four mismatched reads give three lines: "coin" is read twice but reported once, while "level"
  // and "value" add one each.
  EXPECT_EQ(log.lines(), 3);
  EXPECT_TRUE(log.contains("\"coin\" holds a string, read as an integer"));
  // An integer widens to a float without a report.
  log.clear();
  EXPECT_EQ(s->getFloat("value"), 3.0f);
  EXPECT_EQ(log.lines(), 0);
}

TEST_F(StoredSettingsTest, DeleteOneAndDeleteAll) {
  {
    auto s = open();
    s->setInt("a", 1);
    s->setFloat("b", 2);
    s->setString("c", "3");
    EXPECT_TRUE(s->deleteKey("a"));
    // Deleting a key that was never stored counts as success, so callers need not ask hasKey
    // first.
    EXPECT_TRUE(s->deleteKey("never-there"));
    EXPECT_FALSE(s->hasKey("a"));
    EXPECT_TRUE(s->hasKey("b"));
  }
  {
    // The store is reopened to show that the deletion reached the file, and again after deleteAll
    // for the same reason.
    auto s = open();
    EXPECT_FALSE(s->hasKey("a"));
    EXPECT_EQ(s->getString("c"), "3");
    EXPECT_TRUE(s->deleteAll());
  }
  auto s = open();
  EXPECT_FALSE(s->hasKey("b"));
  EXPECT_FALSE(s->hasKey("c"));
  // deleteAll must leave a store that still takes writes, not one whose table is gone.
  s->setInt("after", 5);
  EXPECT_EQ(s->getInt("after"), 5);
}

// SQLite takes a zero-byte file for a fresh database; the player must still hear of it.
TEST_F(StoredSettingsTest, AZeroByteFileIsLoggedLikeAnyUnreadableStore) {
  dir.write(StoredSettings::kFileName, "");
  LogCapture log;
  auto s = open();
  EXPECT_TRUE(s->movedAside().empty());  // nothing in it to keep
  EXPECT_EQ(log.lines(), 1) << log.text();
  EXPECT_TRUE(log.contains(file().string())) << log.text();
  EXPECT_TRUE(log.contains("started from the defaults")) << log.text();
  EXPECT_EQ(s->getInt("level", 4), 4);
  EXPECT_TRUE(s->setInt("level", 12));
  // Closes the store before the file is opened a second time. The log is then cleared, so the last
  // check shows that a store which has been started afresh is not reported again.
  s.reset();
  log.clear();
  EXPECT_EQ(open()->getInt("level"), 12);
  EXPECT_EQ(log.lines(), 0) << log.text();
}

// Builds a real store with enough rows to span several pages, for damaging.
void fillStore(const fs::path& file) {
  auto s = StoredSettings::open(file);
  // 400 values of 200 bytes make at least 80,000 bytes, about twenty pages at SQLite's default
  // page size of 4096.
  for (int i = 0; i < 400; ++i) s->setString("key" + std::to_string(i), std::string(200, 'x'));
}

// Moves every committed row from the write-ahead log into the main file and leaves WAL mode, so
// the main file alone holds the whole store. Otherwise rows could sit in a companion file that the
// damage below doesn't touch.
void checkpointAndClose(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);
}

struct DamageCase {
  const char* name;
  // A plain function pointer is enough, since the lambdas below capture nothing. Each must leave a
  // non-empty file at the given path with no connection still open on it.
  void (*damage)(const fs::path& file);
};

// The cases fail at different depths. The first lacks SQLite's file header; the second keeps the
// header but overwrites bytes 12288 to 28671; the third ends inside a page, because half of a
// multiple of 4096 plus 100 is never a page boundary; the last is a sound database whose table has
// other columns. A check of the header alone would let the last three through.
const DamageCase kDamage[] = {
    {"not a database",
     [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(5000, 'Z'); }},
    {"damaged pages",
     [](const fs::path& f) {
       fillStore(f);
       checkpointAndClose(f);
       std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
       io.seekp(4096 * 3);
       io << std::string(4096 * 4, '\xA5');
     }},
    {"truncated mid-page",
     [](const fs::path& f) {
       fillStore(f);
       checkpointAndClose(f);
       fs::resize_file(f, fs::file_size(f) / 2 + 100);
     }},
    {"another program's table of the same name",
     [](const fs::path& f) {
       sqlite3* db = nullptr;
       sqlite3_open(f.c_str(), &db);
       sqlite3_exec(db, "CREATE TABLE stored_settings (name TEXT, n INTEGER)", nullptr, nullptr,
                    nullptr);
       sqlite3_close(db);
     }},
};

TEST_F(StoredSettingsTest, AnUnusableFileIsMovedAsideKeptAndTheStoreStartsEmpty) {
  for (const auto& c : kDamage) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory, so neither a file set aside nor a fresh store from one
    // case can influence the next.
    test::TempDir caseDir;
    fs::path f = caseDir / StoredSettings::kFileName;
    c.damage(f);
    // The bytes are taken before the open, as that is when the file gets moved. A failed read
    // becomes an empty string, which the next assertion rejects together with a damage function
    // that wrote nothing.
    std::string before = readAllText(f).value_or("");
    ASSERT_FALSE(before.empty());

    LogCapture log;
    auto s = StoredSettings::open(f);
    // One line for the whole recovery, however many steps it takes, and it must name the file.
    EXPECT_EQ(log.lines(), 1) << log.text();
    EXPECT_TRUE(log.contains(f.string())) << log.text();
    ASSERT_FALSE(s->movedAside().empty());
    EXPECT_TRUE(readAllText(s->movedAside()) == before) << "kept byte for byte";
    // The store goes on under the original path; only the damaged file has changed its name.
    EXPECT_EQ(s->file(), f);
    EXPECT_FALSE(s->hasKey("key1"));
    EXPECT_EQ(s->getInt("level", 4), 4);
    // The fresh file works and keeps what is written from now on.
    EXPECT_TRUE(s->setInt("level", 12));
    s.reset();
    log.clear();
    // A second open finds an ordinary store: the value is there, nothing is moved and nothing is
    // logged.
    auto again = StoredSettings::open(f);
    EXPECT_EQ(again->getInt("level"), 12);
    EXPECT_TRUE(again->movedAside().empty());
    EXPECT_EQ(log.lines(), 0);
  }
}

TEST_F(StoredSettingsTest, ASecondDamagedFileGetsItsOwnAsideName) {
  for (int i = 0; i < 2; ++i) {
    // Overwrites the fresh store left by the round before; that store was closed when its round
    // ended. The digit makes the two contents differ.
    std::ofstream(file(), std::ios::binary) << "garbage " << i << std::string(600, '#');
    LogCapture log;
    auto s = open();
    ASSERT_FALSE(s->movedAside().empty());
  }
  auto aside = asideFiles();
  // Had the second file taken the first one's name, only one would be left. The comparison after
  // this shows that each kept its own content.
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_TRUE(readAllText(aside[0]) != readAllText(aside[1]));
}

TEST_F(StoredSettingsTest, WithNoUsablePlaceTheStoreLivesInMemory) {
  // A directory where the file should be can be neither opened nor replaced by a file.
  fs::create_directories(file() / "inner");
  LogCapture log;
  auto s = open();
  EXPECT_TRUE(log.contains("will not be kept")) << log.text();
  // An empty path is how a store tells that it has no file. Setters still succeed and values can
  // be read back while the object lives.
  EXPECT_TRUE(s->file().empty());
  EXPECT_TRUE(s->setInt("a", 3));
  EXPECT_EQ(s->getInt("a"), 3);
}

TEST_F(StoredSettingsTest, AnUnreadableFileIsMovedAside) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fillStore(file());
  checkpointAndClose(file());
  // Renaming needs write permission on the directory, not on the file, so the file can be moved
  // aside although its content can't be read.
  fs::permissions(file(), fs::perms::none);
  LogCapture log;
  auto s = open();
  EXPECT_FALSE(s->movedAside().empty()) << log.text();
  EXPECT_TRUE(s->setInt("a", 1));
}

TEST_F(StoredSettingsTest, AssignmentsFromTheCommandLine) {
  auto s = open();
  struct Case {
    const char* text;
    const char* key;
    std::optional<StoredType> type;  // nullopt: rejected
  };
  // The key ends at the first "=", so "eq=a=b" stores "a=b" under "eq". Without a type the text
  // decides: 12 is an integer, 99999999999 exceeds the int32 maximum of 2147483647 and becomes a
  // float, and 1.4.2 or nothing at all is a string. A type named after a colon is binding:
  // "n:int=1.5" is refused rather than stored as a float. NaN is refused here even though setFloat
  // stores it.
  const Case cases[] = {
      {"current_level=12", "current_level", StoredType::Int},
      {"coin=-3", "coin", StoredType::Int},
      {"progressManValue=0.5", "progressManValue", StoredType::Float},
      {"unlockedBrushes=1.4.2", "unlockedBrushes", StoredType::String},
      {"big=99999999999", "big", StoredType::Float},
      {"Localization_lan=", "Localization_lan", StoredType::String},
      {"current_brush:string=2", "current_brush", StoredType::String},
      {"v:float=3", "v", StoredType::Float},
      {"eq=a=b", "eq", StoredType::String},
      {"n:int=1.5", "n", std::nullopt},
      {"n:int=99999999999", "n", std::nullopt},
      {"n:float=nan", "n", std::nullopt},
      {"n:bool=1", "n", std::nullopt},
      {"=5", "", std::nullopt},
      {"novalue", "novalue", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    bool ok = s->assign(c.text, &error);
    EXPECT_EQ(ok, c.type.has_value()) << error;
    if (ok) {
      EXPECT_EQ(s->typeOf(c.key), c.type);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_EQ(s->getInt("current_level"), 12);
  // The named type wins over the look of the text: without ":string" this 2 would have been an
  // integer.
  EXPECT_EQ(s->getString("current_brush"), "2");
  EXPECT_EQ(s->getString("eq"), "a=b");
  EXPECT_EQ(s->getFloat("progressManValue"), 0.5f);
  // The rejected cases that name a type all use the key "n", so this one check shows that none of
  // them stored anything.
  EXPECT_FALSE(s->hasKey("n"));
}

TEST(StoredSettingsCurrent, UntilOneIsInstalledAnInMemoryStoreServes) {
  // The current store is shared by the whole process, so the one in place is kept and reinstalled
  // at the end.
  auto previous = StoredSettings::setCurrent(nullptr);
  StoredSettings& fallback = StoredSettings::current();
  EXPECT_TRUE(fallback.file().empty());
  fallback.setInt("x", 1);
  EXPECT_EQ(StoredSettings::current().getInt("x"), 1);

  // Declared before the store, so it is destroyed after it.
  test::TempDir dir;
  std::shared_ptr<StoredSettings> installed = StoredSettings::open(dir / "s.sqlite");
  StoredSettings::setCurrent(installed);
  EXPECT_EQ(&StoredSettings::current(), installed.get());
  // Installing a store switches to it without copying: the value written to the fallback isn't
  // carried over.
  EXPECT_FALSE(StoredSettings::current().hasKey("x"));
  EXPECT_EQ(StoredSettings::setCurrent(previous), installed);
}

// The child writes values one setter at a time and tells the parent, through a pipe, each
// value whose setter has returned; the parent kills it with SIGKILL at an arbitrary moment
// and must find every value it was told about.
TEST_F(StoredSettingsTest, EveryValueWhoseSetterReturnedSurvivesSigkill) {
  // SIGKILL runs no destructors or exit handlers, so a store that held writes back until it was
  // closed would lose them here. The test covers the death of the process, not a power failure.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    auto s = StoredSettings::open(file());
    for (int32_t i = 1;; ++i) {
      // The number is sent only after all three setters have returned, so a reported i stands for
      // the counter, "f" and "s" entries together.
      bool ok = s->setInt("counter", i) && s->setFloat(fmt::format("f{}", i), i * 0.25f) &&
                s->setString(fmt::format("s{}", i), fmt::format("值{}", i));
      // _exit leaves without running the exit handlers and stream flushes inherited from the
      // parent. Either code means the child ended by itself, which the signal check further down
      // turns into a failure.
      if (!ok) _exit(3);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
    }
  }
  // The parent must give up its own write end, or the draining loop below would never see the end
  // of the pipe and would block.
  close(fds[1]);
  int32_t last = 0, got = 0;
  // Let it get well into its loop, then kill it mid-write.
  while (last < 300 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Values it reported after the parent stopped reading count too.
  while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  ASSERT_GE(last, 300);

  auto s = open();
  EXPECT_TRUE(s->movedAside().empty());
  // The child may have stored the next counter without living to report it, so the value can be
  // ahead of the last report but never behind.
  EXPECT_GE(s->getInt("counter"), last);
  int missing = 0;
  for (int32_t i = 1; i <= last; ++i) {
    // Multiples of 0.25 in this range are exact in a float, for example 300 gives 75, so they can
    // be compared directly. The default of -1 can't equal any of them.
    if (s->getFloat(fmt::format("f{}", i), -1) != i * 0.25f) ++missing;
    if (s->getString(fmt::format("s{}", i)) != fmt::format("值{}", i)) ++missing;
  }
  EXPECT_EQ(missing, 0) << "of " << last << " reported values";
}

}  // namespace
}  // namespace eng
