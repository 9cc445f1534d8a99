#pragma once
// One-shot timers in game time (scaled, stops at time scale 0) or real time. A timer with
// an owner never fires once the owner is destroyed. A timer fires in the first frame whose
// elapsed time reaches its delay, in order of due time, then of creation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace eng {

enum class TimeMode { Game, Real };

class TimerHandle {
 public:
  TimerHandle() = default;
  void cancel();
  bool pending() const;  // scheduled, not fired, not cancelled, owner alive
  bool fired() const;
  bool cancelled() const;
  // Fired, cancelled, or its owner is gone.
  bool done() const { return !pending(); }
  bool valid() const { return state_ != nullptr; }

 private:
  friend class Timers;
  struct State {
    bool fired = false;
    bool cancelled = false;
    bool hasOwner = false;
    uint32_t slot = 0, gen = 0;
    bool ownerAlive() const { return !hasOwner || Object::currentGeneration(slot) == gen; }
  };
  std::shared_ptr<State> state_;
};

class Timers {
 public:
  TimerHandle after(double seconds, std::function<void()> action, const Object* owner = nullptr,
                    TimeMode mode = TimeMode::Game);
  // One pending timer per key: scheduling again replaces (cancels) the earlier one.
  TimerHandle afterKeyed(const std::string& key, double seconds, std::function<void()> action,
                         const Object* owner = nullptr, TimeMode mode = TimeMode::Game);
  void cancelKey(const std::string& key);
  bool keyPending(const std::string& key) const;
  void cancelAll();
  size_t count() const { return timers_.size(); }

  // Called by the frame loop with the clocks after this frame's advance.
  void update(Ticks gameNow, Ticks realNow);
  void setClocks(Ticks gameNow, Ticks realNow) {
    gameNow_ = gameNow;
    realNow_ = realNow;
  }

 private:
  struct Entry {
    Ticks due;
    uint64_t seq;
    TimeMode mode;
    std::string key;
    std::function<void()> action;
    std::shared_ptr<TimerHandle::State> state;
  };
  std::vector<Entry> timers_;
  uint64_t nextSeq_ = 0;
  Ticks gameNow_ = 0, realNow_ = 0;
};

}  // namespace eng
