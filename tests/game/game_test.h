#pragma once
// A running engine for the game's services: the shipped settings and assets, a fresh data
// directory with its own stored settings, a fixed clock, and every process-wide service
// started anew, so tests never see each other's players.
#include <gtest/gtest.h>
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/platform/clock.h"
#include "engine/platform/settings.h"
#include "engine/platform/stored_settings.h"
#include "game/data/brush_manager.h"
#include "game/localization/localization_manager.h"
#include "game/startup/path_helper.h"
#include "game/startup/remote_config.h"
#include "game/ui/message_manager.h"
#include "sdk/analytics/analytics_log.h"
#include "sdk/analytics/attribution.h"
#include "sdk/notifications/local_notifications.h"

namespace game::test {

using TempDir = testsupport::TempDir;

// 2026-03-06 12:00:00 local time (a Friday) in UTC+8.
constexpr int64_t kNoonUtcMillis = 1772769600000;  // 2026-03-06 04:00:00 UTC
constexpr int kOffsetMinutes = 480;

inline void resetServices() {
  MessageManager::resetForTests();
  BrushManager::resetForTests();
  RemoteConfig::resetForTests();
  LocalizationManager::resetForTests();
  PathHelper::reset();
  sdk::AnalyticsLog::setFile({});
  sdk::Attribution::resetForTests();
  sdk::LocalNotifications::setFile({});
  sdk::LocalNotifications::resetForTests();
}

class GameTest : public ::testing::Test {
 protected:
  GameTest() : clock_(kNoonUtcMillis, kOffsetMinutes) {
    auto err = engine.settings().load(eng::Settings::shippedDefaultsPath());
    EXPECT_FALSE(err) << err->message();
    engine.resources().setRoot(BEAMHAND_ASSETS);
    engine.setDataDir(data.path());
    store = eng::StoredSettings::open(data / eng::StoredSettings::kFileName);
    previousStore_ = eng::StoredSettings::setCurrent(store);
    resetServices();
  }
  ~GameTest() override {
    // The scene goes first: its components' last hooks still see this test's services.
    engine_.reset();
    resetServices();
    eng::StoredSettings::setCurrent(previousStore_);
  }

  // Frames of 1/60 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(50);
  }
  // Lines of the analytics file, parsed by the caller.
  std::vector<std::string> analyticsLines() const {
    std::vector<std::string> lines;
    std::ifstream in(data / sdk::AnalyticsLog::kFileName);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  TempDir data;
  std::unique_ptr<eng::Engine> engine_ = std::make_unique<eng::Engine>();
  eng::Engine& engine = *engine_;
  std::shared_ptr<eng::StoredSettings> store;

 private:
  eng::ScopedClockOverride clock_;
  std::shared_ptr<eng::StoredSettings> previousStore_;
};

}  // namespace game::test
