#pragma once
// An engine with the shipped settings and frames paced to the wall clock, so real-time
// timers and curl's time-outs keep step.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "engine/platform/web_module.h"
#include "game/compliance/aes_util.h"

class ComplianceTest : public ::testing::Test {
 protected:
  ComplianceTest() {
    auto err = engine.settings().load(eng::Settings::shippedDefaultsPath());
    EXPECT_FALSE(err) << err->message();
    AesUtil::configure(engine.settings());
    engine.addModule(std::make_unique<eng::WebModule>(engine.settings()));
  }

  // One 1/60 s frame, then a sleep until the wall clock is within kLead of the engine. The
  // engine runs a little ahead so that, where a real-time timer and curl's time-out of the
  // same length race, a stalled test process does not decide the winner.
  void frame() {
    engine.step(50);
    ++frames_;
    auto due = start_ + std::chrono::microseconds(frames_ * 1'000'000 / 60) - kLead;
    std::this_thread::sleep_until(due);
  }
  static constexpr std::chrono::milliseconds kLead{100};
  // Frames until the condition holds or the engine's real time passes the limit.
  bool frameUntil(const std::function<bool()>& done, double limitSeconds = 10) {
    for (int i = 0; i < limitSeconds * 60 && !done(); ++i) frame();
    return done();
  }
  void framesFor(double seconds) {
    for (int i = 0; i < seconds * 60; ++i) frame();
  }

  eng::Engine engine;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int64_t frames_ = 0;
};
