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

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(AdsApp, TheSkipVideoSkipsTheLevelAndAReplayAfterTheGapShowsAnInterstitial) {
  beamhand::test::DevServerProcess server({"--ads-on"});
  ASSERT_TRUE(server.started()) << server.error();
  testsupport::TempDir dir;
  std::ofstream(dir / "settings.json")
      << "{\"remote_config.url\": \"" << server.url("/quillmarsh/remote/1_0_1/android")
      << "\", \"verify.server\": \"" << server.url() << "\", \"publisher.website\": \""
      << server.url() << "\", \"ads.network.rewarded.countdown\": 3}";
  // Layout points of the level screen's skip (top right) and replay (top left) buttons.
  std::ofstream(dir / "script.json") << R"({"dt": 0.0166667, "events": [
      {"frame": 400, "type": "press", "x": 970, "y": 1800},
      {"frame": 402, "type": "release", "x": 970, "y": 1800},
      {"frame": 1100, "type": "press", "x": 110, "y": 1800},
      {"frame": 1102, "type": "release", "x": 110, "y": 1800}]})";
  std::string lines[2];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const fs::path data = dir / ("data" + std::to_string(run));
    auto r = testsupport::runCommand(
        testsupport::gameBinary().string() +
            " --headless --assets " BEAMHAND_ASSETS " --data-dir " + data.string() +
            " --settings " + (dir / "settings.json").string() +
            " --pref privaceShowed=1 --pref cnauth=1 --pref cnauth_birth:string=19900307"
            " --pref current_level=3 --frames 1160 --script " +
            (dir / "script.json").string(),
        dir / "err.txt");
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

TEST(AdsApp, ADoubleTapOnTheSkipButtonStillWatchesTheVideoAndSkips) {
  beamhand::test::DevServerProcess server({"--ads-on"});
  ASSERT_TRUE(server.started()) << server.error();
  testsupport::TempDir dir;
  std::ofstream(dir / "settings.json")
      << "{\"remote_config.url\": \"" << server.url("/quillmarsh/remote/1_0_1/android")
      << "\", \"verify.server\": \"" << server.url() << "\", \"publisher.website\": \""
      << server.url() << "\", \"ads.network.rewarded.countdown\": 3}";
  // Two taps 0.13 s apart on the level screen's skip button (top right).
  std::ofstream(dir / "script.json") << R"({"dt": 0.0166667, "events": [
      {"frame": 400, "type": "press", "x": 970, "y": 1800},
      {"frame": 402, "type": "release", "x": 970, "y": 1800},
      {"frame": 410, "type": "press", "x": 970, "y": 1800},
      {"frame": 412, "type": "release", "x": 970, "y": 1800}]})";
  const fs::path data = dir / "data";
  auto r = testsupport::runCommand(
      testsupport::gameBinary().string() + " --headless --assets " BEAMHAND_ASSETS " --data-dir " +
          data.string() + " --settings " + (dir / "settings.json").string() +
          " --pref privaceShowed=1 --pref cnauth=1 --pref cnauth_birth:string=19900307"
          " --pref current_level=3 --frames 800 --script " +
          (dir / "script.json").string(),
      dir / "err.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("scene=Level5 "), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.err.find("kvt 激励视频奖励"), std::string::npos) << r.err;
}

}  // namespace
