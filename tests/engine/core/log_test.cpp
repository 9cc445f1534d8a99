#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace eng {
namespace {

// A capture gives back the echo setting it found, so a run silenced by its owner stays
// silent after a test's capture ends.
TEST(LogTest, CaptureRestoresTheEchoItFound) {
  const bool before = Log::setEcho(false);
  { LogCapture quiet; }
  { LogCapture loud(true); }
  testing::internal::CaptureStderr();
  Log::write(LogLevel::Error, "kvt not echoed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Log::setEcho(before);
}

// Threads log while the main thread switches echo and level (as the ad network's thread
// does during a test); a thread-sanitizer run of this catches an unguarded switch.
TEST(LogTest, SwitchesAreSafeWhileAnotherThreadWrites) {
  LogCapture capture;
  std::atomic<bool> stop{false};
  constexpr int kLines = 2000;
  std::thread writer([&] {
    for (int i = 0; i < kLines; ++i) Log::write(LogLevel::Debug, "kvt tick");
    stop = true;
  });
  const bool before = Log::setEcho(false);
  // Debug lines stay below the level, so switching echo on prints nothing.
  for (int i = 0; !stop; ++i) {
    Log::setEcho(i % 2 == 0);
    Log::setMinLevel(LogLevel::Info);
  }
  writer.join();
  Log::setEcho(before);
  EXPECT_EQ(capture.lines(), kLines);
}

}  // namespace
}  // namespace eng
