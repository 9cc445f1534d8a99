/*
 * Runs the Loading scene in a test engine and checks which level follows it, after how long, and
 * what is left in the preferences, the cache file and the RemoteConfig instance. The fixture
 * registers the Loading builder and three level scenes; a test then sets the network state, the
 * stored values or a local DevServerProcess before loadSceneNow, which sets the controller going.
 * Tests without a download count frames, while those with a server pace frames to the wall clock,
 * because its answers take real time. Loops that start a server call resetServices per case, so
 * that one case's record does not govern the next.
 */
#include "game/startup/loading_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/assets/instantiate.h"
#include "engine/core/log.h"
#include "engine/platform/network.h"
#include "engine/platform/web_module.h"
#include "game/compliance/aes_util.h"
#include "game/compliance/cn_auth_manager.h"
#include "game/data/pref_manager.h"
#include "game/level_play/level_manager.h"
#include "game/startup/file_helper.h"
#include "game/startup/path_helper.h"
#include "game/startup/remote_config.h"
#include "tests/game/level_play/level_fixture.h"
#include "tests/support/devserver_process.h"

namespace {

using beamhand::test::DevServerProcess;
using game::test::LevelTest;

// The same string builds the client's URL and names the route in the --delay, --garble and --fail
// arguments, so the arranged trouble hits the very request the controller makes.
const char* kPath = "/quillmarsh/remote/1_0_1/android";

// Binary mode keeps line ends untranslated, which the byte-for-byte comparisons rely on. A file
// that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LoadingTest : public LevelTest {
 protected:
  LoadingTest() {
    engine.addModule(std::make_unique<eng::WebModule>(engine.settings()));
    // With just these three levels present, an order entry naming another level takes the fallback
    // path.
    for (const char* name : {"Level1", "Level3", "Level9"}) addLevel(name);
    scenes->builders["Loading"] = [this](eng::Engine& e) {
      auto* lc = e.createObject("Loading")->addComponent<LoadingController>();
      lc->DontDestroy = persistent;
    };
  }

  LoadingController* loading() { return engine.findObjectOfType<LoadingController>(); }

  // Frames paced to the wall clock (curl's answers and the real-time time-out keep step)
  // until the level scene replaces Loading; the engine's real time when it did, or -1.
  double runUntilLevel(double limitSeconds = 8, std::vector<float>* progress = nullptr) {
    auto start = std::chrono::steady_clock::now();
    // The default limit of 8 s gives at most 479 frames.
    for (int i = 1; i < limitSeconds * 60; ++i) {
      engine.step(50);
      if (engine.scenes().activeSceneName() != "Loading")
        return engine.time().realtimeSinceStartup();
      // Read after the scene check, because Loading's controller may be gone once a level has
      // replaced the scene.
      if (progress) progress->push_back(loading()->progress());
      // Each deadline is counted from the start, so a slow frame is caught up later instead of
      // adding drift: frame 90 is due at 1.5 s. The product is int arithmetic and fits for limits
      // up to about 35 s.
      std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1'000'000 / 60));
    }
    // Callers catch this with a check for a value above 0, or, after subtracting the start time,
    // by a result far from the expected one.
    return -1;
  }
  // Call this before loading the scene, so that the controller finds the address when it starts.
  void useServer(const DevServerProcess& server) {
    engine.settings().set("remote_config.url", server.url(kPath));
  }
};

TEST_F(LoadingTest, FirstLaunchWithoutNetworkStoresTheInstallAndPassesAfterOneSecond) {
  eng::ScopedNetworkReachability offline(false);
  eng::LogCapture log;
  ASSERT_TRUE(engine.scenes().loadSceneNow("Loading"));
  EXPECT_EQ(engine.time().targetFrameRate(), 60);
  EXPECT_FALSE(input->multiTouchEnabled());
  // At the target of 60 frames a second the one-second wait is 60 frames; the checks below leave
  // two frames of slack.
  int n = framesUntil([&] { return engine.scenes().activeSceneName() == "Level1"; }, 200);
  EXPECT_GE(n, 60);
  EXPECT_LE(n, 62);
  EXPECT_TRUE(log.contains("kvt 无网络,不加载云配"));
  EXPECT_EQ(store->getString("version"), "1.0.1");
  EXPECT_TRUE(store->hasKey("UserInstallTime"));
  EXPECT_EQ(RemoteConfig::Instance().isForceShiming, 1);
  EXPECT_EQ(RemoteConfig::Instance().is_interstitial_open, 0);
  EXPECT_EQ(RemoteConfig::Instance().is_banner_open, 0);
  // The defaults live in memory; a launch without a download must not write them out as if they
  // had been served.
  EXPECT_FALSE(std::filesystem::exists(PathHelper::CACHE_REMOTE_CONFIG_FILE()));
}

TEST_F(LoadingTest, AnUpdateStoresTheNewVersionOnlyAndARerunChangesNothing) {
  eng::ScopedNetworkReachability offline(false);
  store->setString("version", "0.9.0");
  ASSERT_TRUE(engine.scenes().loadSceneNow("Loading"));
  frames(2);
  EXPECT_EQ(store->getString("version"), "1.0.1");
  EXPECT_FALSE(store->hasKey("UserInstallTime")) << "an update is not an install";
  // By now the stored version equals the running one, so this call counts as neither an install
  // nor an update.
  loading()->checkClientUpdate();
  EXPECT_FALSE(store->hasKey("UserInstallTime"));
}

TEST_F(LoadingTest, TheStoredIndexPicksTheSceneAndAMissingSceneFallsBackToLevel1) {
  eng::ScopedNetworkReachability offline(false);
  struct Case {
    int index;
    std::vector<int> order;  // empty: the default order
    const char* scene;
    int contentErrors;
  } cases[] = {
      {60, {}, "Level9", 0},      // 60 mod 52 = 8, the ninth entry
      {4, {}, "Level1", 1},       // Level5 is not shipped here
      {0, {77, 3}, "Level1", 1},  // a remote order whose first entry is not shipped
      {1, {77, 3}, "Level3", 0},
  };
  int errorsBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    RemoteConfig config;
    config.levelOrder = c.order;
    // Set before the load: being offline, the controller works with this record. Order {77, 3}
    // with index 1 picks 3, while index 0 picks 77, for which no scene was added.
    RemoteConfig::setInstance(config);
    PrefManager::setCurrentLevel(c.index);
    eng::LogCapture log;
    ASSERT_TRUE(engine.scenes().loadSceneNow("Loading"));
    ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() != "Loading"; }, 200), 0);
    EXPECT_EQ(engine.scenes().activeSceneName(), c.scene);
    // The engine's count runs on across the cases, so each case is judged by the difference.
    EXPECT_EQ(engine.contentErrors() - errorsBefore, c.contentErrors);
    if (c.contentErrors) {
      EXPECT_TRUE(log.contains("is not shipped; playing Level1")) << log.text();
    }
    errorsBefore = engine.contentErrors();
  }
}

// The gate waits for both tasks: the one-second timer and the download, whichever is later;
// a time-out ends the download at 4 s.
TEST_F(LoadingTest, TheGateStartsWhenTheLaterOfTimerAndDownloadEnds) {
  // At 200 ms the timer ends last, at 1.0 s; at 3000 ms the download does. At 5000 ms the answer
  // would come after the time-out, so the gate starts at 4.0 s with nothing cached.
  struct Case {
    int delayMs;
    double gateAt;
    bool cached;
  } cases[] = {{200, 1.0, true}, {3000, 3.0, true}, {5000, 4.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delayMs);
    game::test::resetServices();
    // The first two cases leave a cache file behind, which would defeat the last case's check that
    // none exists.
    std::filesystem::remove_all(data / "data");
    DevServerProcess server({"--delay", std::string(kPath) + "=" + std::to_string(c.delayMs)});
    ASSERT_TRUE(server.started()) << server.error();
    useServer(server);
    eng::LogCapture log;
    ASSERT_TRUE(engine.scenes().loadSceneNow("Loading"));
    // The engine's real time counts from its own start, so the moment of loading has to be
    // subtracted.
    double started = engine.time().realtimeSinceStartup();
    std::vector<float> progress;
    double at = runUntilLevel(8, &progress) - started;
    EXPECT_NEAR(at, c.gateAt, 0.15);
    EXPECT_TRUE(log.contains("kvt 云配地址:" + server.url(kPath)));
    EXPECT_EQ(log.contains("kvt 云端配置数据更新成功"), c.cached) << log.text();
    auto cache = PathHelper::CACHE_REMOTE_CONFIG_FILE();
    EXPECT_EQ(std::filesystem::exists(cache), c.cached);
    if (c.cached) {
      EXPECT_EQ(readFile(cache), readFile(BEAMHAND_ASSETS "/remote/config.json"));
    }
    // The bar never goes back and never stands still for a quarter of a second.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    // Compares sample 15 with 0, 30 with 15 and so on. Neighbouring samples may be equal, which is
    // why the loop above accepts equality and this one does not.
    for (size_t i = 15; i < progress.size(); i += 15) EXPECT_GT(progress[i], progress[i - 15]) << i;
  }
}

TEST_F(LoadingTest, AFailedOrGarbledDownloadLeavesTheCacheAndTheCachedRecordGoverns) {
  // Both values differ from the defaults, whose order begins with 1 and whose isForceShiming is 1,
  // so falling back to the defaults would lead to Level1 and fail.
  const std::string cached = R"({"levelOrder": [3, 1], "isForceShiming": 0})";
  for (const char* how : {"--garble", "--fail"}) {
    SCOPED_TRACE(how);
    game::test::resetServices();
    ASSERT_TRUE(FileHelper::WriteAllText(PathHelper::CACHE_REMOTE_CONFIG_FILE(), cached));
    // --fail takes a path with a status code, --garble the path alone.
    std::string arg = std::string(how) == "--fail" ? std::string(kPath) + "=500" : kPath;
    DevServerProcess server({how, arg});
    ASSERT_TRUE(server.started()) << server.error();
    useServer(server);
    eng::LogCapture log;
    ASSERT_TRUE(engine.scenes().loadSceneNow("Loading"));
    ASSERT_GT(runUntilLevel(), 0);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Level3");
    EXPECT_EQ(readFile(PathHelper::CACHE_REMOTE_CONFIG_FILE()), cached);
    EXPECT_EQ(RemoteConfig::Instance().isForceShiming, 0);
    EXPECT_FALSE(log.contains("kvt 云端配置数据更新成功"));
  }
}

TEST_F(LoadingTest, ADownloadedRecordGovernsThisRunAndReplacesTheCacheByteForByte) {
  // The uneven spacing, the line break and the unknown key would be lost if the record were
  // written back from its parsed fields, so equality shows that the served bytes themselves are
  // stored.
  const std::string served = "{\"levelOrder\":[9],\n  \"isForceShiming\": 0 , \"extra\": 1}";
  auto file = data / "served.json";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // server starts.
  std::ofstream(file, std::ios::binary) << served;
  // An older cache with a different first level tells the sources apart: Level3 would mean the
  // cache won, Level9 the download.
  ASSERT_TRUE(
      FileHelper::WriteAllText(PathHelper::CACHE_REMOTE_CONFIG_FILE(), "{\"levelOrder\":[3]}"));
  DevServerProcess server({"--config", file.string()});
  ASSERT_TRUE(server.started()) << server.error();
  useServer(server);
  ASSERT_TRUE(engine.scenes().loadSceneNow("Loading"));
  ASSERT_GT(runUntilLevel(), 0);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level9");
  EXPECT_EQ(readFile(PathHelper::CACHE_REMOTE_CONFIG_FILE()), served);
}

// The downloaded record drives the gate: without forcing, only a player the IP lookup places
// in a listed city is asked to verify.
TEST_F(LoadingTest, TheDownloadedRecordDecidesWhoMustVerify) {
  // Replaces the fixture's builder, which leaves cNAuthManager unset, with one that puts a real
  // gate between loading and the level.
  scenes->builders["Loading"] = [this](eng::Engine& e) {
    auto* lc = e.createObject("Loading")->addComponent<LoadingController>();
    lc->DontDestroy = persistent;
    eng::GameObject* gate = eng::instantiate(e, eng::loadPrefab(e, "Compliance/CNAuth"));
    lc->cNAuthManager = gate->getComponent<CNAuthManager>();
  };
  AesUtil::configure(engine.settings());
  eng::ScopedNetworkReachability online(true);
  store->setInt("privaceShowed", 1);
  auto file = data / "served.json";
  std::ofstream(file, std::ios::binary) << R"({"isForceShiming": 0, "shimingCity": ["110000"]})";
  for (const char* city : {"310000", "110000"}) {
    SCOPED_TRACE(city);
    game::test::resetServices();
    DevServerProcess server({"--config", file.string(), "--city-id", city});
    ASSERT_TRUE(server.started()) << server.error();
    useServer(server);
    // One process serves both the record and the verification calls; this address is the server's
    // root, without kPath.
    engine.settings().set("verify.server", server.url());
    ASSERT_TRUE(engine.scenes().loadSceneNow("Loading"));
    bool listed = std::string(city) == "110000";
    if (listed) {
      CNAuthManager* gate = engine.findObjectOfType<CNAuthManager>();
      auto asked = [&] { return gate->authObj->activeSelf(); };
      auto start = std::chrono::steady_clock::now();
      // The scene is expected to stay, so runUntilLevel would not do here. The loop ends when the
      // gate asks, or after 239 frames, about 4 s.
      for (int i = 1; i < 240 && !asked(); ++i) {
        engine.step(50);
        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1'000'000 / 60));
      }
      EXPECT_TRUE(asked());
      // Being asked is not enough: the level must also be held back until the player has answered.
      EXPECT_EQ(engine.scenes().activeSceneName(), "Loading");
    } else {
      ASSERT_GT(runUntilLevel(), 0);
      EXPECT_EQ(engine.scenes().activeSceneName(), "Level1");
    }
  }
}

}  // namespace
