// The developers' options of the game binary: --dialog opens a dialog kind over the start,
// --clear-cache wipes stored data and runs nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/stored_settings.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"

namespace {

testsupport::CommandResult runGame(const testsupport::TempDir& dir, const std::string& args) {
  return testsupport::runCommand(testsupport::gameBinary().string() +
                                     " --headless --assets " BEAMHAND_ASSETS " --data-dir " +
                                     (dir / "data").string() + " " + args,
                                 dir / "stderr.txt");
}

TEST(ScreensOptions, DialogOpensAKindByItsNameAndRefusesOthersByName) {
  testsupport::TempDir dir;
  auto ok = runGame(dir, "--scene Level1 --frames 3 --dialog setting");
  EXPECT_EQ(ok.status, 0) << ok.err;
  auto bad = runGame(dir, "--scene Level1 --frames 3 --dialog Settings");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("\"Settings\""), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("setting"), std::string::npos) << "the kinds are listed";
}

TEST(ScreensOptions, ClearCachePrefLeavesANewInstall) {
  testsupport::TempDir dir;
  auto seeded =
      runGame(dir, "--scene Level1 --frames 2 --pref coin:int=77 --pref current_level:int=3");
  ASSERT_EQ(seeded.status, 0) << seeded.err;
  auto cleared = runGame(dir, "--clear-cache pref");
  EXPECT_EQ(cleared.status, 0) << cleared.err;
  EXPECT_TRUE(cleared.out.empty()) << "no game ran: " << cleared.out;
  auto store = eng::StoredSettings::open(dir / "data" / eng::StoredSettings::kFileName);
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->hasKey("coin"));
  EXPECT_FALSE(store->hasKey("current_level"));
  auto wrong = runGame(dir, "--clear-cache all");
  EXPECT_NE(wrong.status, 0);
}

}  // namespace
