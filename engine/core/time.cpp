#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace eng {

Ticks secondsToTicks(double s) {
  return static_cast<Ticks>(std::llround(s * kTicksPerSecond));
}

float Time::deltaTime() const {
  if (inFixedStep_) return kFixedStep;
  return static_cast<float>(ticksToSeconds(gameFrameTicks_));
}

int Time::beginFrame(Ticks realTicks) {
  Ticks frame = std::clamp<Ticks>(realTicks, 0, maxFrameTicks_);
  realFrameTicks_ = frame;
  realTicks_ += frame;
  ++frameCount_;
  // Scaled ticks carry their fraction to the next frame so time scale 0.5 never drifts.
  double scaled = static_cast<double>(frame) * timeScale_ + scaledRemainder_;
  Ticks whole = static_cast<Ticks>(std::floor(scaled));
  scaledRemainder_ = scaled - static_cast<double>(whole);
  gameFrameTicks_ = whole;
  gameTicks_ += whole;
  if (timeScale_ <= 0) return 0;
  accumulator_ += whole;
  int steps = static_cast<int>(accumulator_ / kFixedStepTicks);
  if (steps > maxStepsPerFrame_) {
    // Catch-up is capped: the backlog beyond the cap is dropped, not carried forever.
    steps = maxStepsPerFrame_;
    accumulator_ = 0;
  } else {
    accumulator_ -= steps * kFixedStepTicks;
  }
  return steps;
}

}  // namespace eng
