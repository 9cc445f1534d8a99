/*
 * Checks whole-file reading, writing and deleting, and the choice of the data directory. A write
 * must replace its target in one step, which is tested with a reader running beside a writer and
 * with directory listings that would reveal leftover temporary files. The data directory tests
 * pass the command-line value, the settings and the environment lookup as arguments, so no real
 * home directory is involved.
 */
#include "engine/platform/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "tests/engine/platform/temp_dir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Sorted because directory iteration has no defined order. Subdirectories are listed too, but not
// entered.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, WriteCreatesDirectoriesAndReadReturnsTheExactBytes) {
  test::TempDir dir;
  fs::path file = dir / "data/nested/remote.data";
  // The length must be given, since the text contains a NUL byte that would otherwise end it. In
  // UTF-8 the parts take 7 + 2 + 6 + 1 + 4 bytes, and the literal's closing NUL makes 21.
  std::string text("{\"a\":1}\r\n中文\0tail", 21);
  ASSERT_TRUE(writeAllText(file, text).ok());
  EXPECT_TRUE(fileExists(file));
  EXPECT_EQ(readAllText(file), text);
  // A shorter write replaces everything; no old tail survives.
  ASSERT_TRUE(writeAllText(file, "x").ok());
  EXPECT_EQ(readAllText(file), "x");
  ASSERT_TRUE(writeAllText(file, "").ok());
  EXPECT_EQ(readAllText(file), "");
  EXPECT_EQ(listing(dir / "data/nested"), std::vector<std::string>{"remote.data"});
}

TEST(Files, ReadersNeverSeeAHalfWrittenFile) {
  test::TempDir dir;
  fs::path file = dir / "state.json";
  // The two texts differ in every byte and in length, so a truncated or mixed file equals neither
  // of them.
  const std::string a(1 << 20, 'a'), b((1 << 20) + 7, 'b');
  ASSERT_TRUE(writeAllText(file, a).ok());
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(writeAllText(file, i % 2 ? a : b).ok());
    stop = true;
  });
  int reads = 0;
  while (!stop) {
    auto got = readAllText(file);
    // The file exists before the writer starts and must stay readable during each replacement;
    // deleting it before putting the new one in place would fail here.
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(*got == a || *got == b) << "size " << got->size();
    ++reads;
  }
  writer.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"state.json"});  // no temporaries
}

TEST(Files, FailedWritesNameTheFileAndLeaveNoTrace) {
  test::TempDir dir;
  // A directory already stands at the target path, so the write cannot succeed, and what is inside
  // it must survive.
  fs::create_directories(dir / "taken/inside");
  FileStatus st = writeAllText(dir / "taken", "text");
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.error.find((dir / "taken").string()), std::string::npos) << st.error;
  EXPECT_TRUE(fs::is_directory(dir / "taken/inside"));

  dir.write("blocker", "keep");
  // Here the parent is a regular file, so the directories for the target cannot be created.
  st = writeAllText(dir / "blocker/file.txt", "text");
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.error.find("blocker/file.txt"), std::string::npos) << st.error;
  EXPECT_EQ(readAllText(dir / "blocker"), "keep");
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"blocker", "taken"}));
}

TEST(Files, ReadAndDeleteOnlyTouchFiles) {
  test::TempDir dir;
  fs::create_directories(dir / "sub");
  EXPECT_EQ(readAllText(dir / "absent"), std::nullopt);
  EXPECT_EQ(readAllText(dir / "sub"), std::nullopt);
  EXPECT_FALSE(fileExists(dir / "sub"));
  EXPECT_FALSE(deleteFile(dir / "absent"));
  EXPECT_FALSE(deleteFile(dir / "sub"));
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  auto f = dir.write("cache.data", "x");
  EXPECT_TRUE(deleteFile(f));
  EXPECT_FALSE(fs::exists(f));
  // True means that a file was actually removed, so a second call on the same path reports false.
  EXPECT_FALSE(deleteFile(f));
}

// The command line comes first, then data.dir, then XDG_DATA_HOME, then .local/share under HOME.
// An empty value counts as not given. Only the last two get data.folder appended; an explicit
// directory is used as it stands.
TEST(DataDirectory, ResolutionOrder) {
  struct Case {
    const char* cli;
    const char* setting;  // "data.dir"; nullptr: not set
    std::map<std::string, std::string> env;
    fs::path want;
  } cases[] = {
      {"/cli/dir", "/set/dir", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/cli/dir"},
      {"", "/set/dir", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/set/dir"},
      {"", "", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/beamhand"},
      {"", nullptr, {{"XDG_DATA_HOME", "/xdg/"}, {"HOME", "/home/u"}}, "/xdg/beamhand"},
      {"",
       "",
       {{"XDG_DATA_HOME", "relative/xdg"}, {"HOME", "/home/u"}},
       "/home/u/.local/share/beamhand"},  // a relative XDG path is ignored
      {"", "", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/beamhand"},
      {"", "", {{"HOME", "/home/u"}}, "/home/u/.local/share/beamhand"},
  };
  for (const auto& c : cases) {
    Settings s;
    s.set("data.folder", "beamhand");
    if (c.setting) s.set("data.dir", c.setting);
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(resolveDataDirectory(c.cli, s, env), c.want) << c.cli << " " << c.want;
  }
}

TEST(DataDirectory, RelativePathsBecomeAbsoluteAndBadFolderNamesAreRefused) {
  auto env = [](const char* name) -> const char* {
    return std::string_view(name) == "HOME" ? "/home/u" : nullptr;
  };
  Settings s;
  EXPECT_EQ(resolveDataDirectory("rel/dir", s, env), fs::current_path() / "rel/dir");
  s.set("data.dir", "./other");
  // Path comparison goes element by element, so the leading "./" has to be normalised away for
  // this to match.
  EXPECT_EQ(resolveDataDirectory("", s, env), fs::current_path() / "other");
  // Removed so that resolution gets past data.dir and reaches the HOME branch.
  s.remove("data.dir");
  EXPECT_EQ(resolveDataDirectory("", s, env), "/home/u/.local/share/app");
  LogCapture log;
  s.set("data.folder", "../escape");
  // Appending this name would lead out of the share directory, so the default folder "app" is used
  // and the refused name is logged.
  EXPECT_EQ(resolveDataDirectory("", s, env), "/home/u/.local/share/app");
  EXPECT_TRUE(log.contains("../escape"));
}

}  // namespace
}  // namespace eng
