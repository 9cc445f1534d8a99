// Many callbacks from the network's thread while the main loop runs; run it under the tsan
// preset too (build/tsan/tests/test_sdk_ads).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "game/monetisation/ads_manager.h"
#include "sdk/ads/ad_network.h"
#include "tests/game/game_test.h"

namespace {

using game::test::GameTest;

class StormTest : public GameTest {};

TEST_F(StormTest, EveryRewardArrivesOnceAndInOrderWhileTheThreadRunsFree) {
  // Ten thousand callback lines; the echo switch is set while no other thread logs.
  eng::Log::setEcho(false);
  sdk::AdNetworkOptions o;
  o.lockstep = false;  // deliveries race the frame loop
  o.rewardedCountdown = 0;
  for (auto& f : o.formats) f.latency = 0;
  sdk::AdNetwork& network = sdk::AdNetwork::install(engine, o);
  AdsManager* ads = AdsManager::Instance();
  ASSERT_TRUE(ads);
  std::vector<std::string> rewards, closes;
  ads->onRewardVideoComplete.add(this, [&](std::string from) { rewards.push_back(from); });
  ads->onRewardVideoClose.add(this, [&](std::string from) {
    closes.push_back(from);
    // The close always comes before its reward.
    EXPECT_EQ(closes.size(), rewards.size() + 1);
  });
  ads->check();

  // Each video is four deliveries: loaded, play start, play end with the reward, closed.
  constexpr size_t kVideos = 2500;
  size_t shown = 0;
  // A bound for a stuck network, not a wait: a loaded machine may starve its thread a while.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((closes.size() < kVideos || rewards.size() < kVideos) &&
         std::chrono::steady_clock::now() < giveUp) {
    if (shown == closes.size() && shown < kVideos && ads->isRewardVideoReady()) {
      ASSERT_TRUE(ads->showRewardVideo(fmt::format("p{}", shown++)));
    }
    engine.step(50);
    if (network.queued() > 0) std::this_thread::yield();
  }
  ASSERT_EQ(closes.size(), kVideos);
  ASSERT_EQ(rewards.size(), kVideos);
  for (size_t i = 0; i < kVideos; ++i) {
    ASSERT_EQ(rewards[i], fmt::format("p{}", i));
    ASSERT_EQ(closes[i], fmt::format("p{}", i));
  }
  EXPECT_GE(network.delivered(), 10000);
  frames(1);
  EXPECT_EQ(engine.time().timeScale(), 1);
  engine_.reset();  // the network's thread ends with its engine
  eng::Log::setEcho(true);
}

}  // namespace
