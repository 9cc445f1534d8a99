// The developers' options of the game binary: --dialog opens a dialog kind over the start,
// --clear-cache wipes stored data and runs nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/stored_settings.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Each call is a new process, so calls that share a dir pass state on only through the files in
// its data directory.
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
  // The echoed "Settings" has a capital S and can't satisfy this lowercase search, so a match
  // shows that the kinds were printed too.
  EXPECT_NE(bad.err.find("setting"), std::string::npos) << "the kinds are listed";
}

TEST(ScreensOptions, ClearCachePrefLeavesANewInstall) {
  testsupport::TempDir dir;
  // Both keys have to be written first, or finding them gone after the clearing would prove
  // nothing.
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

TEST(ScreensOptions, TheTopBarsFreeGiftPaysAndMarksTheFirstClaimInTheShippedLayout) {
  testsupport::TempDir dir;
  const auto script = dir / "gift.json";
  {
    // The inner block closes the stream, which flushes the script to disk before the game process
    // reads it.
    std::ofstream out(script);
    // The gift button's centre in the 1080 x 1920 layout: under the top bar, 560 from the right.
    out << R"({"dt": 0.0166667, "events": [
      {"frame": 30, "type": "press", "x": 520, "y": 1605},
      {"frame": 33, "type": "release", "x": 520, "y": 1605}]})";
  }
  // The release at frame 33 leaves 67 of the 100 frames, about 1.1 s at this dt, for the claim to
  // be paid and stored.
  auto r = runGame(dir, "--scene Level2 --frames 100 --script " + script.string());
  ASSERT_EQ(r.status, 0) << r.err;
  auto store = eng::StoredSettings::open(dir / "data" / eng::StoredSettings::kFileName);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("coin"), 150);
  EXPECT_EQ(store->getInt("FreeGiftFirstClaimed"), 1);
  // The script doesn't fix the claim's time, so the test asks only for a positive one.
  EXPECT_GT(store->getInt("FreeGiftClaimTime"), 0);
}

}  // namespace
