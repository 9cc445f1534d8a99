/*
 * Runs coroutines in step with the frame loop. Each co_await goes through await_transform, which
 * records in the promise what to wait for; runPhase later tests that record and resumes the entry.
 * beginFrame has to set the frame and clocks before the phases run, because waits are measured
 * against them. Entries own the coroutine frames while handles share only the small RoutineState,
 * so a handle can still be asked about a routine whose frame is gone.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

// Frees only a coroutine that was never handed over, since release() leaves the handle empty.
Routine::~Routine() {
  if (h_) h_.destroy();
}

// The exception ends here: after logging, the coroutine goes to its final suspend and counts as
// done, so a parent waiting for it carries on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    logError("routine failed: {}", e.what());
  } catch (...) {
    logError("routine failed with an unknown exception");
  }
}

using Awaiter = Routine::promise_type::Awaiter;

Awaiter Routine::promise_type::await_transform(WaitNextFrame) {
  wait = WaitKind::NextFrame;
  // A wait made in frame 10 is met in frame 11 at the earliest, even if frame 10's routine phase
  // is still to come.
  notBefore = runner->frame_ + 1;
  return {false};
}

Awaiter Routine::promise_type::await_transform(WaitTime w) {
  wait = w.mode == TimeMode::Game ? WaitKind::GameTime : WaitKind::RealTime;
  // Negative times count as zero, which still waits for the next frame because of notBefore.
  until = (w.mode == TimeMode::Game ? runner->gameNow_ : runner->realNow_) +
          std::max<Ticks>(0, secondsToTicks(w.seconds));
  notBefore = runner->frame_ + 1;
  return {false};
}

Awaiter Routine::promise_type::await_transform(WaitCondition w) {
  // A condition that already holds continues without suspending.
  if (w.condition && w.condition()) return {true};
  wait = WaitKind::Until;
  condition = std::move(w.condition);
  notBefore = runner->frame_ + 1;
  return {false};
}

Awaiter Routine::promise_type::await_transform(WaitPhysicsStep) {
  wait = WaitKind::PhysicsStep;
  // resumePhysicsPhase raises the counter before it tests waits, so a wait made between steps is
  // met by the very next one.
  notBefore = runner->physicsSteps_ + 1;
  return {false};
}

Awaiter Routine::promise_type::await_transform(WaitEndOfFrame) {
  wait = WaitKind::EndOfFrame;
  // A wait made inside the end-of-frame phase belongs to the next frame; one made earlier is met
  // in this frame.
  notBefore = runner->inEndOfFrame_ ? runner->frame_ + 1 : runner->frame_;
  return {false};
}

Awaiter Routine::promise_type::await_transform(Routine c) {
  // The child runs at once up to its first wait, as a separate entry with the same owner. Stopping
  // the parent therefore does not stop the child, while stopping the child lets the parent go on.
  RoutineHandle h = runner->start(owner, {}, std::move(c));
  if (h.done()) return {true};
  wait = WaitKind::Child;
  child = h.state_;
  return {false};
}

Routines::~Routines() {
  stopEverything();
}

RoutineHandle Routines::start(Component* owner, std::string name, Routine routine) {
  auto e = std::make_unique<Entry>();
  e->handle = routine.release();
  e->state = std::make_shared<RoutineState>();
  if (!e->handle) {
    e->state->done = true;
    return RoutineHandle(e->state);
  }
  if (owner) {
    e->owner.reset(owner);
    e->hasOwner = true;
  }
  e->name = std::move(name);
  auto& p = e->handle.promise();
  p.runner = this;
  p.owner = owner;
  RoutineHandle h(e->state);
  if (owner && (!owner->alive() || !owner->gameObject().activeInHierarchy())) {
    // Like the engines it follows: a routine cannot start on an inactive object.
    logWarning("routine '{}' not started: its object is inactive", e->name);
    // This entry never reaches entries_, and Entry does not free its handle, so the coroutine is
    // destroyed here.
    e->handle.destroy();
    e->state->done = true;
    return h;
  }
  entries_.push_back(std::move(e));
  resumeEntry(entries_.size() - 1);
  if (depth_ == 0) compact();
  return h;
}

// hasOwner tells a routine bound to nothing from one whose owner has died, as the Ref reads null
// in both cases. The cast holds because start() only stores components.
bool Routines::ownerOk(const Entry& e) const {
  if (!e.hasOwner) return true;
  Object* o = e.owner.get();
  if (!o) return false;
  auto* c = static_cast<Component*>(o);
  return c->gameObject().activeInHierarchy();
}

// A routine that stops itself is still executing, and destroying its frame then would be undefined
// behaviour. It is only marked done here, and resumeEntry calls finish again once control has come
// back.
void Routines::finish(Entry& e) {
  e.state->done = true;
  if (e.handle && !e.running) {
    e.handle.destroy();
    e.handle = {};
  }
}

void Routines::resumeEntry(size_t i) {
  Entry* e = entries_[i].get();
  if (e->state->done) return;
  if (e->state->stopRequested || !ownerOk(*e)) {
    finish(*e);
    return;
  }
  e->handle.promise().wait = WaitKind::None;
  e->running = true;
  ++depth_;
  e->handle.resume();
  --depth_;
  e = entries_[i].get();  // entries_ may have grown
  e->running = false;
  if (e->handle.done() || e->state->stopRequested) finish(*e);
}

void Routines::runPhase(WaitKind phase) {
  // Routines started during this phase have already run to their first wait, so they are left for
  // a later phase.
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.state->done || e.running) continue;
    if (!ownerOk(e) || e.state->stopRequested) {
      finish(e);
      continue;
    }
    auto& p = e.handle.promise();
    bool go = false;
    switch (p.wait) {
      case WaitKind::NextFrame:
        go = phase == WaitKind::NextFrame && frame_ >= p.notBefore;
        break;
      case WaitKind::GameTime:
        go = phase == WaitKind::NextFrame && frame_ >= p.notBefore && gameNow_ >= p.until;
        break;
      case WaitKind::RealTime:
        go = phase == WaitKind::NextFrame && frame_ >= p.notBefore && realNow_ >= p.until;
        break;
      case WaitKind::Until:
        go = phase == WaitKind::NextFrame && frame_ >= p.notBefore && p.condition && p.condition();
        break;
      case WaitKind::Child:
        // A parent sits before its child in entries_, so a child that finishes in frame 10's
        // routine phase wakes its parent in frame 11.
        go = phase == WaitKind::NextFrame && (!p.child || p.child->done);
        break;
      case WaitKind::PhysicsStep:
        go = phase == WaitKind::PhysicsStep && physicsSteps_ >= p.notBefore;
        break;
      case WaitKind::EndOfFrame:
        go = phase == WaitKind::EndOfFrame && frame_ >= p.notBefore;
        break;
      case WaitKind::None:
        break;
    }
    if (go) resumeEntry(i);
  }
  compact();
}

// Waits until no routine is on the stack, because the callers below still use indices into
// entries_. The remaining entries keep their start order.
void Routines::compact() {
  if (depth_ > 0) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const std::unique_ptr<Entry>& e) {
                                  if (!e->state->done) return false;
                                  if (e->handle) e->handle.destroy();
                                  return true;
                                }),
                 entries_.end());
}

void Routines::beginFrame(int64_t frame, Ticks gameNow, Ticks realNow) {
  frame_ = frame;
  gameNow_ = gameNow;
  realNow_ = realNow;
}

void Routines::resumeFramePhase() {
  runPhase(WaitKind::NextFrame);
}

void Routines::resumePhysicsPhase() {
  ++physicsSteps_;
  runPhase(WaitKind::PhysicsStep);
}

void Routines::resumeEndOfFramePhase() {
  inEndOfFrame_ = true;
  runPhase(WaitKind::EndOfFrame);
  inEndOfFrame_ = false;
}

void Routines::stop(const RoutineHandle& h) {
  if (!h.state_ || h.state_->done) return;
  for (auto& e : entries_)
    if (e->state == h.state_) {
      e->state->stopRequested = true;
      finish(*e);
    }
  compact();
}

// Compares the raw pointer so that an owner already marked destroyed still matches. Child routines
// have an empty name, so they are not found by their parent's.
void Routines::stopByName(const Component* owner, std::string_view name) {
  for (auto& e : entries_)
    if (!e->state->done && e->hasOwner && e->owner.raw() == owner && e->name == name) {
      e->state->stopRequested = true;
      finish(*e);
    }
  compact();
}

// Includes children, which were started with the same owner.
void Routines::stopAll(const Component* owner) {
  for (auto& e : entries_)
    if (!e->state->done && e->hasOwner && e->owner.raw() == owner) {
      e->state->stopRequested = true;
      finish(*e);
    }
  compact();
}

void Routines::stopEverything() {
  for (auto& e : entries_) {
    e->state->stopRequested = true;
    finish(*e);
  }
  compact();
}

size_t Routines::count() const {
  size_t n = 0;
  for (auto& e : entries_)
    if (!e->state->done) ++n;
  return n;
}

}  // namespace eng
