// Replayed and recorded touches through the game binary: a script replays to one result
// line, a bad script is named field by field, and a recording made in a window replays
// headless to the same line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/data/util.h"
#include "tests/support/game_process.h"

namespace {
namespace fs = std::filesystem;

using GameRun = testsupport::CommandResult;

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("beamhand-replay-" + std::to_string(::getpid()) + "-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // `data` names a fresh data directory inside the test's own.
  GameRun game(const std::string& args, const std::string& data, const std::string& env = "") {
    return testsupport::runCommand(env + " " + testsupport::gameBinary().string() +
                                       " --assets " BEAMHAND_ASSETS " --data-dir " +
                                       (dir / data).string() + " " + args,
                                   dir / (data + ".err"));
  }
  fs::path write(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    std::ofstream(p) << text;
    return p;
  }
  fs::path dir;
};

// Two presses and a drag that misses everything on the first level: the attempt goes on.
const char* kIdleGesture = R"({"dt": 0.0166667, "events": [
  {"frame": 5, "type": "press", "x": 540, "y": 1700},
  {"frame": 6, "type": "drag", "x": 560, "y": 1690},
  {"frame": 7, "type": "drag", "x": 580, "y": 1680},
  {"frame": 9, "type": "release", "x": 580, "y": 1680},
  {"frame": 20, "type": "press", "x": 300, "y": 1500},
  {"frame": 22, "type": "release", "x": 300, "y": 1500}]})";

TEST_F(Replay, TheFirstLevelsSolutionWinsAndStopsInTheFrameOfTheWin) {
  GameRun r = game("--headless --scene Level1 --pref current_level=0 --script " BEAMHAND_ASSETS
                   "/solutions/Level1.json",
                   "d");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("scene=Level1 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" outcome=win coins=0 "), std::string::npos) << r.out;
  // The attempt ends the frame onWin runs, well before the frame limit.
  int frames = std::atoi(r.out.substr(r.out.find("frames=") + 7).c_str());
  EXPECT_GT(frames, 100);
  EXPECT_LT(frames, 3600);
  // With a limit below that frame, the run stops at the limit without an outcome.
  GameRun cut =
      game("--headless --scene Level1 --pref current_level=0 --frames 100 --script " BEAMHAND_ASSETS
           "/solutions/Level1.json",
           "d2");
  EXPECT_NE(cut.out.find("frames=100 "), std::string::npos) << cut.out;
  EXPECT_NE(cut.out.find("outcome=none"), std::string::npos) << cut.out;
}

TEST_F(Replay, TheSplashLeadsThroughLoadingToTheStoredLevel) {
  // A verified adult who agreed before: Splash, a second later Loading, then the level.
  const std::string agreed =
      " --pref privaceShowed=1 --pref cnauth=1 --pref cnauth_birth:string=19900307";
  GameRun known = game("--headless --frames 200" + agreed, "known");
  EXPECT_EQ(known.status, 0) << known.err;
  EXPECT_NE(known.out.find("scene=Level1 "), std::string::npos) << known.out;
  EXPECT_NE(known.out.find("content_errors=0"), std::string::npos) << known.out;
  // A player at index 4 lands in the fifth level.
  GameRun later = game("--headless --frames 200 --pref current_level=4" + agreed, "later");
  EXPECT_NE(later.out.find("scene=Level5 "), std::string::npos) << later.out;
  // A fresh player is held at the consent window.
  GameRun fresh = game("--headless --frames 200", "fresh");
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_NE(fresh.out.find("scene=Loading "), std::string::npos) << fresh.out;
}

TEST_F(Replay, ABadScriptIsNamedByFileEventAndField) {
  const std::string deepType = R"({"events": [{"frame": 1, "type": )" + std::string(5000, '[') +
                               std::string(5000, ']') + "}]}";
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"{\"events\": [", {"not valid JSON"}},
      {R"({"dt": 0, "events": []})", {"'dt'", "0"}},
      {R"({"dt": 0.02})", {"'events'"}},
      {R"({"events": [{"frame": 1, "type": "press", "x": 1, "y": 2}, {"frame": 0, "type": "press", "x": 1, "y": 2}]})",
       {"event 1", "'frame'", "0"}},
      {R"({"events": [{"frame": 3, "type": "poke", "x": 1, "y": 2}]})",
       {"event 0", "'type'", "poke"}},
      {R"({"events": [{"frame": 3, "type": "press", "x": "left", "y": 2}]})", {"'x'", "left"}},
      // Found by fuzzing: finite as a double, infinite as the float it becomes.
      {R"({"events": [{"frame": 3, "type": "press", "x": 1, "y": 1e300}]})", {"'y'", "1e+300"}},
      {R"({"events": [{"frame": 3, "type": "drag", "x": 1, "y": 2, "pointer": 40}]})",
       {"'pointer'", "40"}},
      {R"({"events": [{"frame": 3, "type": "text"}]})", {"event 0", "'text'", "missing"}},
      {R"({"events": [{"frame": 3, "type": "text", "text": 5}]})", {"event 0", "'text'"}},
      {"5 press 10\n", {"line 1"}},
      // Once a stack overflow while the error text showed the value.
      {deepType.c_str(), {":1: byte 95: nested deeper than 64 levels"}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fs::path file = write("bad" + std::to_string(i++) + ".json", c.text);
    GameRun r = game("--headless --scene Level1 --script " + file.string(), "d");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
    for (const auto& n : c.names) EXPECT_NE(r.err.find(n), std::string::npos) << r.err;
  }
}

TEST_F(Replay, ARecordingMadeInAWindowReplaysHeadlessToTheSameResult) {
  fs::path gesture = write("gesture.json", kIdleGesture);
  fs::path solution = fs::path(BEAMHAND_ASSETS) / "solutions" / "Level1.json";
  // The gesture runs to its frame limit; the solution stops at its win.
  for (auto [script, frames] : {std::pair{gesture, 60}, std::pair{solution, 600}}) {
    SCOPED_TRACE(script.string());
    fs::path recorded = dir / "recorded.json";
    std::string common =
        "--scene Level1 --pref current_level=0 --frames " + std::to_string(frames) + " ";
    GameRun window = game(common + "--script " + script.string() + " --record " + recorded.string(),
                          "win", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(window.status, 0) << window.err;
    ASSERT_TRUE(fs::exists(recorded));
    GameRun replay = game("--headless " + common + "--script " + recorded.string(), "replay");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out, window.out);
    EXPECT_NE(replay.out.find("frames="), std::string::npos);
    fs::remove_all(dir / "win");
    fs::remove_all(dir / "replay");
  }
  // The recording is in the layout's coordinates and the file's format.
  std::ifstream in(dir / "recorded.json");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str().rfind("{\"dt\": 0.0166667, \"events\": [", 0), 0u) << ss.str();
  EXPECT_NE(ss.str().find("{\"frame\": 30, \"type\": \"press\", \"x\": 873, \"y\": 1120}"),
            std::string::npos)
      << ss.str();
}

// The level camera keeps the 9:16 design area whole and touches map onto it, so the solution
// wins in the very same frame at every shape.
TEST_F(Replay, TheFirstLevelsSolutionWinsInTheSameFrameAtEveryShape) {
  const std::string common =
      "--headless --scene Level1 --pref current_level=0 --script " BEAMHAND_ASSETS
      "/solutions/Level1.json";
  GameRun reference = game(common, "ref");
  ASSERT_EQ(reference.status, 0) << reference.err;
  ASSERT_NE(reference.out.find(" outcome=win "), std::string::npos) << reference.out;
  for (const char* size : {"1080x2400", "1080x2520", "1536x2048", "1440x1920", "450x1000"}) {
    SCOPED_TRACE(size);
    GameRun r = game(common + " --size " + size, size);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, reference.out);
  }
}

// Level34 (index 30) taps the ice and move buttons of the tool bar, which keeps to the
// screen's bottom edge: its taps land on the buttons at every shape, so it wins in the same
// frame as at 9:16.
std::string level34(const std::string& script) {
  return "--scene Level34 --pref current_level=30 --pref handScaleUnlocked=1 --pref "
         "handIceUnlocked=1 --pref handDrawUnlocked=1 --pref LastPromotionShowTime=" +
         std::to_string(Util::GetCurrentTimeInDays()) + " --script " + script;
}
const std::string kLevel34Solution = BEAMHAND_ASSETS "/solutions/Level34.json";

TEST_F(Replay, ToolButtonTapsReplayAtEveryShape) {
  GameRun reference = game("--headless " + level34(kLevel34Solution), "ref");
  ASSERT_EQ(reference.status, 0) << reference.err;
  ASSERT_NE(reference.out.find(" outcome=win "), std::string::npos) << reference.out;
  for (const char* size : {"1080x2400", "1536x2048"}) {
    SCOPED_TRACE(size);
    GameRun r =
        game("--headless --size " + std::string(size) + " " + level34(kLevel34Solution), size);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, reference.out);
  }
}

// Recorded in a 20:9 window, the tool button taps are written where the buttons are at 9:16.
TEST_F(Replay, ToolButtonTapsAreRecordedWhereTheButtonsAreAt9By16) {
  fs::path recorded = dir / "recorded.json";
  GameRun window = game("--size 540x1200 --frames 900 " + level34(kLevel34Solution) + " --record " +
                            recorded.string(),
                        "win", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(window.status, 0) << window.err;
  ASSERT_NE(window.out.find(" outcome=win "), std::string::npos) << window.out;
  std::ifstream in(recorded);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("{\"frame\": 30, \"type\": \"press\", \"x\": 650, \"y\": 140}"),
            std::string::npos)
      << ss.str();
  GameRun replay = game("--headless --frames 900 " + level34(recorded.string()), "replay");
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.out, window.out);
}

// A recording made in a 20:9 window holds layout positions: it replays at 9:16 to the same win.
TEST_F(Replay, ARecordingMadeAtAnotherShapeReplaysAt9By16) {
  fs::path recorded = dir / "recorded.json";
  std::string common = "--scene Level1 --pref current_level=0 --frames 600 ";
  GameRun window =
      game(common + "--size 540x1200 --script " BEAMHAND_ASSETS "/solutions/Level1.json --record " +
               recorded.string(),
           "win", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(window.status, 0) << window.err;
  ASSERT_NE(window.out.find(" outcome=win "), std::string::npos) << window.out;
  GameRun replay = game("--headless " + common + "--script " + recorded.string(), "replay");
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.out, window.out);
}

}  // namespace
