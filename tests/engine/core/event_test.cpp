/*
 * Checks which listeners an event calls and when, and how actions posted to the dispatcher run
 * inside Engine::step. The event tests subscribe an object together with a method or lambda,
 * raise, and read the log or counters that the callbacks filled. The dispatcher tests post lambdas
 * from other threads or from within an action, then step the engine to run them.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/engine.h"

using namespace eng;

namespace {

struct Listener {
  std::vector<std::string>* log;
  std::string id;
  void onText(const std::string& s) { log->push_back(id + ":" + s); }
  void other(const std::string& s) { log->push_back(id + "-other:" + s); }
};

TEST(Event, ListenerIdentityIsObjectPlusMethod) {
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
  Event<const std::string&> e;
  EXPECT_FALSE(e.hasListeners());
  e.raise("nobody");  // no listener: nothing happens
  e.add(&a, &Listener::onText);
  e.add(&a, &Listener::other);
  e.add(&b, &Listener::onText);
  e.remove(&a, &Listener::onText);  // a freshly built listener matches
  e.remove(&b, &Listener::other);   // not subscribed: no effect
  e.raise("x");
  // The order is that of subscribing. a lost only onText, and b kept its listener because the
  // method in its remove did not match.
  EXPECT_EQ(log, (std::vector<std::string>{"a-other:x", "b:x"}));
  EXPECT_EQ(e.listenerCount(), 2u);
}

TEST(Event, ChangesDuringARaiseTakeEffectNextRaise) {
  Event<> e;
  int first = 0, second = 0, late = 0;
  struct Self {
    Event<>* e;
    int* count;
    void fire() {
      ++*count;
      e->remove(this, &Self::fire);
    }
  };
  struct Late {
    int* count;
    void fire() { ++*count; }
  };
  Late l{&late};
  struct Adder {
    Event<>* e;
    Late* l;
    int* count;
    void fire() {
      ++*count;
      e->add(l, &Late::fire);
    }
  };
  // Self is subscribed before Adder, so it removes itself while Adder is still waiting its turn;
  // second == 1 shows that the changed list skips nobody.
  Self s{&e, &first};
  Adder ad{&e, &l, &second};
  e.add(&s, &Self::fire);
  e.add(&ad, &Adder::fire);
  e.raise();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(late, 0);  // added during the raise
  e.raise();
  EXPECT_EQ(first, 1);  // removed itself
  EXPECT_EQ(late, 1);
}

struct Comp : Component {
  int hits = 0;
  void onPing() { ++hits; }
};

TEST(Event, DestroyedComponentListenersAreSkipped) {
  Engine engine;
  auto* c = engine.createObject("c")->addComponent<Comp>();
  auto* d = engine.createObject("d")->addComponent<Comp>();
  Event<> e;
  e.add(c, &Comp::onPing);
  e.add(d, &Comp::onPing);
  c->gameObject().destroy();
  e.raise();  // c's memory is still held, but it must not be called
  EXPECT_EQ(d->hits, 1);
  engine.step();
  e.raise();  // and after it is freed
  EXPECT_EQ(d->hits, 2);
}

TEST(Dispatcher, EightThreadsKeepPerThreadOrderAndLoseNothing) {
  Engine engine;
  constexpr int kThreads = 8, kPerThread = 2000;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        engine.dispatcher().post([&seen, t, i] { seen[static_cast<size_t>(t)].push_back(i); });
    });
  // Drain through the frame loop while the threads post.
  for (int f = 0; f < 50; ++f) engine.step();
  // Joining first makes sure every post is in the queue before the last step drains the rest;
  // otherwise the counts below could fall short.
  for (auto& th : threads) th.join();
  engine.step();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[static_cast<size_t>(t)].size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[static_cast<size_t>(t)][i], i);
  }
}

TEST(Dispatcher, ActionsPostedWhileDrainingWaitForNextFrame) {
  Engine engine;
  int n = 0;
  engine.dispatcher().post([&] {
    ++n;
    engine.dispatcher().post([&] { ++n; });
  });
  engine.step();
  EXPECT_EQ(n, 1);
  engine.step();
  EXPECT_EQ(n, 2);
}

TEST(Event, RaisedFromAnotherThread) {
  Event<int> e;
  std::atomic<int> sum{0};
  // The address of sum only identifies the subscriber; the lambda is what gets called.
  e.add(&sum, [&](int v) { sum += v; });
  std::thread t([&] {
    for (int i = 1; i <= 100; ++i) e.raise(i);
  });
  // The result is thrown away: the point is to read the listeners while the other thread raises.
  for (int i = 0; i < 50; ++i) e.hasListeners();
  t.join();
  // 1 + 2 + ... + 100 = 100 * 101 / 2 = 5050.
  EXPECT_EQ(sum.load(), 5050);
}

}  // namespace
