#pragma once
// Time is counted in integer ticks of 1/3000 s: a 1/60 s frame is 50 ticks and a 0.02 s
// physics step 60, so long runs never drift and replays match exactly.
#include <cstdint>

namespace eng {

using Ticks = int64_t;
constexpr Ticks kTicksPerSecond = 3000;
constexpr Ticks kFixedStepTicks = 60;  // 0.02 s
constexpr float kFixedStep = 0.02f;

constexpr double ticksToSeconds(Ticks t) {
  return static_cast<double>(t) / kTicksPerSecond;
}
Ticks secondsToTicks(double s);

// The clock of the frame loop. Game time is scaled by timeScale; real time is not.
class Time {
 public:
  // Seconds of the current frame; inside a physics step, the step (0.02 s, as engines do).
  float deltaTime() const;
  float unscaledDeltaTime() const { return static_cast<float>(ticksToSeconds(realFrameTicks_)); }
  float fixedDeltaTime() const { return kFixedStep; }
  double time() const { return ticksToSeconds(gameTicks_); }
  double realtimeSinceStartup() const { return ticksToSeconds(realTicks_); }
  Ticks gameTicks() const { return gameTicks_; }
  Ticks realTicks() const { return realTicks_; }
  Ticks frameGameTicks() const { return gameFrameTicks_; }
  Ticks frameRealTicks() const { return realFrameTicks_; }
  int64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Longest frame fed to timers and physics; longer frames are clamped.
  Ticks maxFrameTicks() const { return maxFrameTicks_; }
  void setMaxFrameTicks(Ticks t) { maxFrameTicks_ = t; }
  int maxStepsPerFrame() const { return maxStepsPerFrame_; }
  // Game ticks gathered toward the next physics step (0..59): how far drawing may
  // interpolate between the last two steps.
  Ticks pendingStepTicks() const { return accumulator_; }

  // Advances the clocks by one frame of `realTicks`; returns the physics steps to run.
  int beginFrame(Ticks realTicks);
  void setInFixedStep(bool v) { inFixedStep_ = v; }

 private:
  float timeScale_ = 1.0f;
  int targetFrameRate_ = 60;
  Ticks maxFrameTicks_ = 300;  // 0.1 s
  int maxStepsPerFrame_ = 8;
  Ticks realTicks_ = 0, gameTicks_ = 0;
  Ticks realFrameTicks_ = 0, gameFrameTicks_ = 0;
  double scaledRemainder_ = 0;
  Ticks accumulator_ = 0;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace eng
