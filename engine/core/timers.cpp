/*
 * Keeps scheduled callbacks in an unsorted list and runs the due ones when update is called with
 * new clock values. A handle shares a small state block with its list entry, so a cancel or a
 * firing is visible from both sides. Cancelling a single timer only sets a flag; a later update
 * drops the entry. Due times count from the clocks last stored by update or setClocks.
 */
#include "engine/core/timers.h"

#include <algorithm>

namespace eng {

void TimerHandle::cancel() {
  if (state_ && !state_->fired) state_->cancelled = true;
}
bool TimerHandle::pending() const {
  return state_ && !state_->fired && !state_->cancelled && state_->ownerAlive();
}
bool TimerHandle::fired() const {
  return state_ && state_->fired;
}
bool TimerHandle::cancelled() const {
  return state_ && state_->cancelled;
}

TimerHandle Timers::after(double seconds, std::function<void()> action, const Object* owner,
                          TimeMode mode) {
  return afterKeyed({}, seconds, std::move(action), owner, mode);
}

TimerHandle Timers::afterKeyed(const std::string& key, double seconds, std::function<void()> action,
                               const Object* owner, TimeMode mode) {
  // An empty key means no key; without this test every plain timer would cancel the other plain
  // ones.
  if (!key.empty()) cancelKey(key);
  auto st = std::make_shared<TimerHandle::State>();
  if (owner) {
    st->hasOwner = true;
    // The owner's slot and generation are stored instead of its pointer, so checking for a
    // destroyed owner never touches its memory.
    st->slot = owner->slot();
    st->gen = owner->generation();
  }
  Ticks now = mode == TimeMode::Game ? gameNow_ : realNow_;
  // A negative delay counts as zero, and a zero delay still waits for an update. 0.5 s becomes
  // 1500 ticks.
  Ticks delay = std::max<Ticks>(0, secondsToTicks(seconds));
  timers_.push_back({now + delay, nextSeq_++, mode, key, std::move(action), st});
  TimerHandle h;
  h.state_ = st;
  return h;
}

void Timers::cancelKey(const std::string& key) {
  for (auto& e : timers_)
    if (e.key == key && !e.state->fired) e.state->cancelled = true;
}

bool Timers::keyPending(const std::string& key) const {
  for (auto& e : timers_)
    if (e.key == key && !e.state->fired && !e.state->cancelled && e.state->ownerAlive())
      return true;
  return false;
}

void Timers::cancelAll() {
  // Flagged before the list is cleared, so handles still held elsewhere report the cancel.
  for (auto& e : timers_) e.state->cancelled = true;
  timers_.clear();
}

void Timers::update(Ticks gameNow, Ticks realNow) {
  gameNow_ = gameNow;
  realNow_ = realNow;
  // Collect the due timers first: actions may schedule or cancel timers.
  std::vector<Entry> due;
  auto keep = std::remove_if(timers_.begin(), timers_.end(), [&](Entry& e) {
    if (e.state->cancelled || !e.state->ownerAlive()) return true;
    Ticks now = e.mode == TimeMode::Game ? gameNow : realNow;
    if (e.due <= now) {
      due.push_back(std::move(e));
      return true;
    }
    return false;
  });
  timers_.erase(keep, timers_.end());
  // The sequence number breaks ties because std::sort is not stable.
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (auto& e : due) {
    // An earlier action this frame may have cancelled it or destroyed its owner.
    if (e.state->cancelled || !e.state->ownerAlive()) continue;
    // Set before the call, so a cancel through the handle from inside the action has no effect.
    e.state->fired = true;
    if (e.action) e.action();
  }
}

}  // namespace eng
