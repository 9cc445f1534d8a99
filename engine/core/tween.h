#pragma once
// Tweens: a value from a to b over a duration, with an easing curve, a completion
// callback, an optional owner (the tween dies with it) and game or real time. A tween
// first moves in the frame after it was made.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/timers.h"

namespace eng {

class Transform;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutCubic, OutBack };
// The gentle ease-out used when none is chosen.
constexpr Ease kDefaultEase = Ease::OutQuad;
float applyEase(Ease e, float t);

class Tween {
 public:
  Tween& setEase(Ease e) {
    ease_ = e;
    return *this;
  }
  Tween& setRealTime(bool real = true) {
    mode_ = real ? TimeMode::Real : TimeMode::Game;
    return *this;
  }
  Tween& onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
  }
  Tween& setDelay(double seconds) {
    delay_ = secondsToTicks(seconds);
    return *this;
  }
  // Stops without completing (the callback does not run).
  void kill() { killed_ = true; }
  bool active() const { return !killed_ && !completed_ && ownerAlive(); }
  bool completed() const { return completed_; }

 private:
  friend class Tweens;
  bool ownerAlive() const { return !hasOwner_ || Object::currentGeneration(slot_) == gen_; }
  std::function<void(float, bool)> apply_;  // eased progress, last step
  std::function<void()> onComplete_;
  Ticks duration_ = 0, elapsed_ = 0, delay_ = 0;
  Ease ease_ = kDefaultEase;
  TimeMode mode_ = TimeMode::Game;
  bool hasOwner_ = false;
  uint32_t slot_ = 0, gen_ = 0;
  bool killed_ = false, completed_ = false;
};

using TweenPtr = std::shared_ptr<Tween>;

class Tweens {
 public:
  // `setter` receives the value at each step; the last step sets exactly `to`.
  Tween& value(float from, float to, double seconds, std::function<void(float)> setter,
               const Object* owner = nullptr);
  // Start values are taken now.
  Tween& move(Transform& t, Vec3 to, double seconds);
  Tween& moveLocal(Transform& t, Vec3 to, double seconds);
  Tween& scale(Transform& t, Vec3 to, double seconds);
  Tween& scale(Transform& t, float to, double seconds) {
    return scale(t, Vec3{to, to, to}, seconds);
  }

  // Kills every tween bound to `owner`.
  void killAll(const Object* owner);
  void killEverything() { tweens_.clear(); }
  size_t count() const { return tweens_.size(); }

  void update(Ticks gameDelta, Ticks realDelta);

 private:
  Tween& add(Ticks duration, std::function<void(float, bool)> apply, const Object* owner);
  std::vector<TweenPtr> tweens_;
};

}  // namespace eng
