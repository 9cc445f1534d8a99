// The game binary keeps the player's stored settings in its data directory, and --pref
// writes them before the first frame.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/stored_settings.h"

namespace {
namespace fs = std::filesystem;

int runGame(const fs::path& data, const std::string& args) {
  fs::path bin = fs::path(BEAMHAND_BIN_DIR) / "app" / "beamhand";
  std::string cmd = bin.string() + " --headless --assets " BEAMHAND_TEST_FIXTURES "/app/assets" +
                    " --scene Good --frames 2 --data-dir " + data.string() + " " + args +
                    " >/dev/null 2>&1";
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(AppStoredSettings, PrefsAreStoredInTheDataDirectoryWithTheirTypes) {
  std::string tmpl = (fs::temp_directory_path() / "bh-app-prefs-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(tmpl.data()));
  fs::path data = tmpl;
  ASSERT_EQ(runGame(data,
                    "--pref current_level=12 --pref current_brush:string=3 "
                    "--pref progressManValue=0.5"),
            0);
  {
    auto store = eng::StoredSettings::open(data / eng::StoredSettings::kFileName);
    EXPECT_EQ(store->getInt("current_level"), 12);
    EXPECT_EQ(store->getString("current_brush"), "3");
    EXPECT_EQ(store->getFloat("progressManValue"), 0.5f);
  }
  // A malformed assignment stops the run before it starts.
  EXPECT_EQ(runGame(data, "--pref current_level:int=twelve"), 2);
  fs::remove_all(data);
}

}  // namespace
