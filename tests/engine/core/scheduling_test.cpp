// Timers, routines and tweens against the frame loop at a fixed dt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

using namespace eng;

namespace {

// Gives the tests a component to own timers, routines and tweens.
struct Holder : Component {
  Holder() { setHooks(0); }
};

class Scheduling : public ::testing::Test {
 protected:
  Holder* holder(const char* name = "h") {
    return engine.createObject(name)->addComponent<Holder>();
  }
  // A frame is 50 ticks. With 300 ticks to 0.1 s, one second is 3000 ticks or 60 frames, and the
  // frame counts below follow from that.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(50);
  }
  Engine engine;
};

TEST_F(Scheduling, TimerFiresInFirstFrameReachingItsDelay) {
  int fired = 0;
  int64_t frame = 0;
  engine.timers().after(0.1, [&] {
    ++fired;
    frame = engine.time().frameCount();
  });
  frames(5);
  EXPECT_EQ(fired, 0);
  frames(1);  // 6 x 50 ticks = 300 ticks = 0.1 s
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(frame, 6);
  frames(10);
  EXPECT_EQ(fired, 1);
}

TEST_F(Scheduling, GameTimersStopAtTimeScaleZeroRealTimersDoNot) {
  int game = 0, real = 0;
  TimerHandle g = engine.timers().after(0.5, [&] { ++game; });
  engine.timers().after(
      0.5, [&] { ++real; }, nullptr, TimeMode::Real);
  engine.time().setTimeScale(0);
  // 60 frames are one real second, well past the 0.5 s delay, while game time has not moved. The
  // 30 frames run after the scale returns to 1 are exactly the 0.5 s the game timer still needs.
  frames(60);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  EXPECT_TRUE(g.pending());
  engine.time().setTimeScale(1);
  frames(30);
  EXPECT_EQ(game, 1);
  EXPECT_TRUE(g.fired());
  EXPECT_TRUE(g.done());
}

TEST_F(Scheduling, OwnedTimerNeverFiresAfterOwnerDies) {
  Holder* h = holder();
  int fired = 0;
  TimerHandle t = engine.timers().after(
      0.1, [&] { ++fired; }, h);
  h->gameObject().destroy();
  // The handle stops being pending as soon as the owner is destroyed, before another frame runs.
  EXPECT_FALSE(t.pending());
  frames(20);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(t.fired());
}

TEST_F(Scheduling, CancelAndKeyedTimers) {
  int a = 0, b = 0;
  TimerHandle t = engine.timers().after(0.05, [&] { ++a; });
  t.cancel();
  EXPECT_TRUE(t.cancelled());
  engine.timers().afterKeyed("gift", 0.1, [&] { ++a; });
  engine.timers().afterKeyed("gift", 0.2, [&] { ++b; });  // replaces the first
  EXPECT_TRUE(engine.timers().keyPending("gift"));
  // 0.2 s is 12 frames, so 13 are enough for the replacement. They also pass the due times of the
  // cancelled timer (frame 3) and the replaced one (frame 6), so a staying 0 shows that neither
  // ran.
  frames(13);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(engine.timers().keyPending("gift"));
}

TEST_F(Scheduling, TimersFireInDueOrderAndMayScheduleMore) {
  std::vector<int> order;
  engine.timers().after(0.1, [&] { order.push_back(3); });
  engine.timers().after(0.05, [&] {
    order.push_back(1);
    engine.timers().after(0, [&] { order.push_back(4); });
  });
  engine.timers().after(0.1, [&] { order.push_back(5); });
  engine.timers().after(0.09, [&] { order.push_back(2); });
  // 0.05 s is 150 ticks, due in frame 3, where the callback adds the zero-delay timer that fires
  // in frame 4. 0.09 s is 270 ticks, which frame 5 (250) misses and frame 6 (300) reaches together
  // with both 0.1 s timers.
  frames(5);
  EXPECT_EQ(order, (std::vector<int>{1, 4}));  // a zero delay waits for the next frame
  frames(1);
  // Due time first, then creation order.
  EXPECT_EQ(order, (std::vector<int>{1, 4, 2, 3, 5}));
}

// The coroutine keeps copies of its parameters, here pointers, so what they point to must outlive
// the routine.
Routine countFrames(std::vector<int64_t>* seen, Engine* e) {
  seen->push_back(e->time().frameCount());
  co_await nextFrame();
  seen->push_back(e->time().frameCount());
  co_await nextFrame();
  seen->push_back(e->time().frameCount());
}

TEST_F(Scheduling, RoutineRunsAtOnceThenOncePerFrame) {
  std::vector<int64_t> seen;
  frames(1);
  // The body runs up to its first co_await inside startRoutine, so the current frame number is
  // already recorded when the call returns.
  RoutineHandle r = holder()->startRoutine(countFrames(&seen, &engine));
  EXPECT_EQ(seen, (std::vector<int64_t>{1}));
  EXPECT_TRUE(r.running());
  frames(1);
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2}));
  frames(1);
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_TRUE(r.done());
}

// Each entry logs the frame in which its wait ended, so the test can check the waits one after
// another in a single routine.
Routine waits(std::vector<std::string>* log, Engine* e, bool* flag) {
  co_await waitSeconds(0.5);
  log->push_back("game@" + std::to_string(e->time().frameCount()));
  co_await waitRealSeconds(0.25);
  log->push_back("real@" + std::to_string(e->time().frameCount()));
  co_await waitUntil([flag] { return *flag; });
  log->push_back("until@" + std::to_string(e->time().frameCount()));
  co_await waitPhysicsStep();
  log->push_back(std::string("physics:") + (e->time().inFixedStep() ? "in" : "out"));
  co_await waitEndOfFrame();
  log->push_back("eof@" + std::to_string(e->time().frameCount()));
}

TEST_F(Scheduling, EachRoutineWait) {
  std::vector<std::string> log;
  bool flag = false;
  holder()->startRoutine(waits(&log, &engine, &flag));
  // 0.5 s of game time is 30 frames, and 0.25 s of real time is 15 more, giving 45. Frames 46 to
  // 48 poll a false flag, so the routine moves on in frame 49, the first after the flag is set.
  frames(30);
  EXPECT_EQ(log, (std::vector<std::string>{"game@30"}));
  engine.time().setTimeScale(0);  // real time keeps going
  frames(15);
  EXPECT_EQ(log.back(), "real@45");
  engine.time().setTimeScale(1);
  frames(3);
  EXPECT_EQ(log.size(), 2u);
  flag = true;
  frames(1);
  EXPECT_EQ(log.back(), "until@49");
  frames(2);  // the next physics step resumes it, inside the step
  EXPECT_EQ(log[3], "physics:in");
  EXPECT_EQ(log.size(), 5u);  // end of the same frame
}

Routine forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await nextFrame();
  }
}

TEST_F(Scheduling, RoutinesStopByNameDeactivationAndDestroy) {
  int a = 0, b = 0, c = 0;
  Holder* h = holder();
  h->startRoutine("a", forever(&a));
  RoutineHandle hb = h->startRoutine("b", forever(&b));
  Holder* other = holder("other");
  other->startRoutine(forever(&c));
  frames(2);
  // One tick comes from the start itself and one from each of the two frames, hence 3 and not 2.
  EXPECT_EQ(a, 3);
  h->stopRoutine("a");
  frames(2);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 5);
  h->gameObject().setActive(false);
  // Deactivation ends the routine rather than pausing it, so its handle is done at once.
  EXPECT_TRUE(hb.done());
  h->gameObject().setActive(true);  // reactivation does not restart it
  frames(2);
  EXPECT_EQ(b, 5);
  int before = c;
  other->gameObject().destroy();
  frames(2);
  EXPECT_EQ(c, before);
  // The three routines ended in different ways, by name, by deactivation and by destruction, and
  // none may stay behind in the scheduler.
  EXPECT_EQ(engine.routines().count(), 0u);
}

Routine child(std::vector<std::string>* log) {
  log->push_back("child-start");
  co_await nextFrame();
  log->push_back("child-end");
}
Routine parent(std::vector<std::string>* log) {
  log->push_back("parent-start");
  // The child starts at once, within the parent's own first run, and the parent resumes only after
  // the child has finished.
  co_await child(log);
  log->push_back("parent-end");
}

TEST_F(Scheduling, NestedRoutineIsAwaited) {
  std::vector<std::string> log;
  holder()->startRoutine(parent(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start"}));
  frames(3);
  EXPECT_EQ(log.back(), "parent-end");
}

Routine selfDeactivating(GameObject* go, int* after) {
  co_await nextFrame();
  // The stop does not cut the running body short: it goes on to its next co_await, so the first
  // increment still happens. The routine is not resumed after that, which leaves the count at 1.
  go->setActive(false);  // stops this very routine
  ++*after;
  co_await nextFrame();
  ++*after;
}

TEST_F(Scheduling, RoutineThatDeactivatesItsObjectEndsSafely) {
  int after = 0;
  Holder* h = holder();
  h->startRoutine(selfDeactivating(&h->gameObject(), &after));
  frames(3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(Scheduling, TweensMoveScaleAndValues) {
  Holder* h = holder();
  Transform& t = h->transform();
  bool done = false;
  // 0.1 s is 6 frames, so a linear move to x = 6 stands at 3 after three of them. The end position
  // is compared without tolerance, because the tween must land exactly on its target.
  engine.tweens().move(t, {6, 0, 0}, 0.1).setEase(Ease::Linear).onComplete([&] { done = true; });
  frames(3);  // 0.05 s of 0.1 s
  EXPECT_NEAR(t.position().x, 3, 1e-4);
  frames(3);
  EXPECT_EQ(t.position().x, 6);
  EXPECT_TRUE(done);

  float v = 0;
  engine.tweens()
      .value(
          0, 10, 0.1, [&](float x) { v = x; }, h)
      .setRealTime();
  // Game time stands still here, so the value can reach 10 only because the tween runs on real
  // time.
  engine.time().setTimeScale(0);
  frames(6);
  EXPECT_EQ(v, 10);

  // Default ease is an ease-out: ahead of linear halfway through.
  engine.time().setTimeScale(1);
  engine.tweens().scale(t, 0.0f, 0.1);
  // Three of six frames would bring a linear tween from 1 to 0.5; an ease-out is already below
  // that.
  frames(3);
  EXPECT_LT(t.localScale().x, 0.5f);
}

TEST_F(Scheduling, OwnedTweenDiesWithOwner) {
  Holder* h = holder();
  float v = -1;
  bool done = false;
  engine.tweens()
      .value(
          0, 1, 0.1, [&](float x) { v = x; }, h)
      .onComplete([&] { done = true; });
  frames(2);
  // The value must freeze where it was when the owner died: the tween neither jumps to its end nor
  // calls onComplete.
  float seen = v;
  h->gameObject().destroy();
  frames(10);
  EXPECT_EQ(v, seen);
  EXPECT_FALSE(done);
  EXPECT_EQ(engine.tweens().count(), 0u);
}

}  // namespace
