#pragma once
// Routines: multi-step behaviour written as C++20 coroutines. Started on a component,
// a routine runs at once up to its first wait, then the frame loop resumes it:
//   co_await nextFrame();             the next frame's routine phase
//   co_await waitSeconds(1.5);        game time (stands still at time scale 0)
//   co_await waitRealSeconds(1.5);    real time
//   co_await waitUntil([&] { ... });  checked once per frame
//   co_await waitPhysicsStep();       after the next physics step and its callbacks
//   co_await waitEndOfFrame();        after this frame's late hooks
//   co_await otherRoutine();          runs it as a child and waits for it to finish
// A routine ends when it returns, when it is stopped (by handle or by name), or when its
// object is destroyed or deactivated. Take coroutine parameters by value: references
// dangle once the caller returns.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/timers.h"

namespace eng {

class Component;
class Routines;

enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, PhysicsStep, EndOfFrame, Child };

struct RoutineState {
  bool done = false;
  bool stopRequested = false;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

struct WaitNextFrame {};
struct WaitTime {
  double seconds;
  TimeMode mode;
};
struct WaitCondition {
  std::function<bool()> condition;
};
struct WaitPhysicsStep {};
struct WaitEndOfFrame {};

inline WaitNextFrame nextFrame() {
  return {};
}
inline WaitTime waitSeconds(double s) {
  return {s, TimeMode::Game};
}
inline WaitTime waitRealSeconds(double s) {
  return {s, TimeMode::Real};
}
inline WaitCondition waitUntil(std::function<bool()> c) {
  return {std::move(c)};
}
inline WaitPhysicsStep waitPhysicsStep() {
  return {};
}
inline WaitEndOfFrame waitEndOfFrame() {
  return {};
}

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool running() const { return state_ && !state_->done; }
  bool done() const { return !running(); }
  bool valid() const { return state_ != nullptr; }
  bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

 private:
  friend class Routines;
  friend struct Routine::promise_type;
  std::shared_ptr<RoutineState> state_;
};

struct Routine::promise_type {
  WaitKind wait = WaitKind::None;
  Ticks until = 0;
  int64_t notBefore = 0;  // frame or step counter, by kind
  std::function<bool()> condition;
  std::shared_ptr<RoutineState> child;
  Routines* runner = nullptr;
  Component* owner = nullptr;  // checked through the runner's Ref before each resume

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  struct Awaiter {
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };
  Awaiter await_transform(WaitNextFrame);
  Awaiter await_transform(WaitTime w);
  Awaiter await_transform(WaitCondition w);
  Awaiter await_transform(WaitPhysicsStep);
  Awaiter await_transform(WaitEndOfFrame);
  Awaiter await_transform(Routine child);
};

class Routines {
 public:
  Routines() = default;
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  // `owner` may be null for routines bound to nothing.
  RoutineHandle start(Component* owner, std::string name, Routine routine);
  void stop(const RoutineHandle& h);
  void stopByName(const Component* owner, std::string_view name);
  void stopAll(const Component* owner);
  void stopEverything();
  size_t count() const;

  // Frame loop phases.
  void beginFrame(int64_t frame, Ticks gameNow, Ticks realNow);
  void resumeFramePhase();
  void resumePhysicsPhase();  // after each physics step
  void resumeEndOfFramePhase();

 private:
  friend struct Routine::promise_type;
  struct Entry {
    Routine::Handle handle;
    Ref<Object> owner;
    bool hasOwner = false;
    std::string name;
    std::shared_ptr<RoutineState> state;
    bool running = false;
  };
  bool ownerOk(const Entry& e) const;
  void resumeEntry(size_t i);
  void runPhase(WaitKind phase);
  void compact();
  void finish(Entry& e);

  std::vector<std::unique_ptr<Entry>> entries_;
  int64_t frame_ = 0;
  int64_t physicsSteps_ = 0;
  Ticks gameNow_ = 0, realNow_ = 0;
  bool inEndOfFrame_ = false;
  int depth_ = 0;
};

}  // namespace eng
