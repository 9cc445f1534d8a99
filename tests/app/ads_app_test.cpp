// A player with ads switched on by the served configuration, headless: the skip button's
// rewarded card skips the level, and the replay after the time gap brings an interstitial.
// A second tap of a double tap on the skip button lands where the card's own skip button
// is, at once: the card must not take it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/devserver_process.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, so a missing analytics log shows up as a
// count of 0 in the checks.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A devserver serving ads on, and a player at stored level 3 who has passed the gate.
class AdsApp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.started()) << server.error();
    std::ofstream(dir / "settings.json")
        << "{\"remote_config.url\": \"" << server.url("/quillmarsh/remote/1_0_1/android")
        << "\", \"verify.server\": \"" << server.url() << "\", \"publisher.website\": \""
        << server.url() << "\", \"ads.network.rewarded.countdown\": 3}";
  }

  // Runs `frames` frames with `events` (script events, layout points) into `data`.
  testsupport::CommandResult play(const fs::path& data, const std::string& events, int frames) {
    std::ofstream(dir / "script.json") << R"({"dt": 0.0166667, "events": [)" << events << "]}";
    return testsupport::runCommand(
        testsupport::gameBinary().string() +
            " --headless --assets " BEAMHAND_ASSETS " --data-dir " + data.string() +
            " --settings " + (dir / "settings.json").string() +
            " --pref privaceShowed=1 --pref cnauth=1 --pref cnauth_birth:string=19900307"
            " --pref current_level=3 --frames " +
            std::to_string(frames) + " --script " + (dir / "script.json").string(),
        dir / "err.txt");
  }

  beamhand::test::DevServerProcess server{{"--ads-on"}};
  testsupport::TempDir dir;
};

// Layout points of the level screen's skip (top right) and replay (top left) buttons.
std::string tap(int frame, int x, int y) {
  const std::string at = ", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}";
  return "{\"frame\": " + std::to_string(frame) + ", \"type\": \"press\"" + at + ", " +
         "{\"frame\": " + std::to_string(frame + 2) + ", \"type\": \"release\"" + at;
}
constexpr int kSkipX = 970, kReplayX = 110, kTopY = 1800;

TEST_F(AdsApp, TheSkipVideoSkipsTheLevelAndAReplayAfterTheGapShowsAnInterstitial) {
  const std::string events = tap(400, kSkipX, kTopY) + ", " + tap(1100, kReplayX, kTopY);
  std::string lines[2];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const fs::path data = dir / ("data" + std::to_string(run));
    auto r = play(data, events, 1160);
    ASSERT_EQ(r.status, 0) << r.err;
    lines[run] = r.out;
    EXPECT_NE(r.out.find("scene=Level5 "), std::string::npos) << r.out << r.err;
    const std::string analytics = readAll(data / "analytics.jsonl");
    EXPECT_EQ(count(analytics, R"("name":"AD_Show_RewardVideo","attributes":{"source":"skiprv"})"),
              1)
        << analytics;
    EXPECT_EQ(count(analytics, R"("name":"AD_Show_Interstitial","attributes":{"source":"level"})"),
              1)
        << analytics;
    EXPECT_NE(r.err.find("kvt 横幅展示"), std::string::npos) << "the banner is on screen";
  }
  EXPECT_EQ(lines[0], lines[1]) << "the same run gives the same result line";
}

TEST_F(AdsApp, ADoubleTapOnTheSkipButtonStillWatchesTheVideoAndSkips) {
  // Two taps 0.13 s apart on the level screen's skip button.
  auto r = play(dir / "data", tap(400, kSkipX, kTopY) + ", " + tap(410, kSkipX, kTopY), 800);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("scene=Level5 "), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.err.find("kvt 激励视频奖励"), std::string::npos) << r.err;
}

}  // namespace
