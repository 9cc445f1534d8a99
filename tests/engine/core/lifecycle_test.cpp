/*
 * Pins down the order in which the engine calls component hooks, and how activation, builds, time
 * scale, destruction and finds affect it. Most tests attach Probe components, which append
 * "id.hook" to the shared gLog, then step the engine and compare take() with the expected list.
 * Frame lengths are given in ticks, 3000 to a second, and a physics step takes 60 of them. Since
 * take() also empties the log, each comparison covers just what happened since the one before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

using namespace eng;

namespace {

// Shared by all probes, so the order of entries across objects can be checked too.
std::vector<std::string> gLog;

class Probe : public Component {
 public:
  std::string id = "p";
  // Runs inside update, after the log entry, and lets a test destroy or create things in the
  // middle of a frame.
  std::function<void(Probe&)> onUpdate;
  void awake() override { gLog.push_back(id + ".awake"); }
  void onEnable() override { gLog.push_back(id + ".enable"); }
  void start() override { gLog.push_back(id + ".start"); }
  void update() override {
    gLog.push_back(id + ".update");
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override { gLog.push_back(id + ".late"); }
  void fixedUpdate() override { gLog.push_back(id + ".fixed"); }
  void onDisable() override { gLog.push_back(id + ".disable"); }
  void onDestroy() override { gLog.push_back(id + ".destroy"); }
};

Probe* probe(GameObject* o, std::string id) {
  auto p = std::make_unique<Probe>();
  // The id is set before the component is added, because awake and enable can run inside
  // addComponent and would otherwise log the default "p".
  p->id = std::move(id);
  return static_cast<Probe*>(o->addComponent(std::move(p)));
}

// Physics-step hooks are left out unless a test asks for them.
std::vector<std::string> take(bool withFixed = false) {
  std::vector<std::string> v;
  for (auto& s : gLog)
    if (withFixed || s.find(".fixed") == std::string::npos) v.push_back(s);
  // Empties the whole log, so the .fixed lines a plain take() leaves out are gone for a later
  // take(true).
  gLog.clear();
  return v;
}

using V = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
 protected:
  // gLog outlives the fixture, so entries of an earlier test are dropped here.
  void SetUp() override { gLog.clear(); }
  Engine engine;
};

TEST_F(Lifecycle, OrderWithinAFrameAndAcrossFrames) {
  GameObject* o = engine.createObject("o");
  probe(o, "a");
  EXPECT_EQ(take(), (V{"a.awake", "a.enable"}));  // inside the add, before any frame
  engine.step(50);                                // 1/60 s: no physics step yet (50 < 60 ticks)
  EXPECT_EQ(take(true), (V{"a.start", "a.update", "a.late"}));
  engine.step(50);  // accumulator reaches 100: one step
  EXPECT_EQ(take(true), (V{"a.fixed", "a.update", "a.late"}));
}

TEST_F(Lifecycle, CreatedInactiveWakesAtFirstActivation) {
  GameObject* parent = engine.createObject("parent");
  // Inactive before the child exists, so the child is never active in the hierarchy although its
  // own flag stays true. Its awake waits until the parent is switched on.
  parent->setActive(false);
  GameObject* child = engine.createObject("child", parent);
  probe(child, "c");
  engine.step();
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());

  parent->setActive(true);
  EXPECT_EQ(take(), (V{"c.awake", "c.enable"}));
  engine.step();
  EXPECT_EQ(take(), (V{"c.start", "c.update", "c.late"}));

  // Every activation calls enable again; awake and start stay once.
  parent->setActive(false);
  EXPECT_EQ(take(), (V{"c.disable"}));
  engine.step();
  EXPECT_TRUE(take().empty());
  parent->setActive(true);
  engine.step();
  EXPECT_EQ(take(), (V{"c.enable", "c.update", "c.late"}));
}

TEST_F(Lifecycle, DisabledComponentSkipsHooksButAwakes) {
  GameObject* o = engine.createObject("o");
  // The build holds the hooks back, so the component is already disabled when they run. Without
  // it, probe() would log b.enable at once, before setEnabled(false).
  engine.beginBuild();
  GameObject* b = engine.createObject("b");
  Probe* p = probe(b, "b");
  p->setEnabled(false);
  engine.endBuild();
  EXPECT_EQ(take(), (V{"b.awake"}));
  engine.step();
  EXPECT_TRUE(take().empty());
  p->setEnabled(true);
  EXPECT_EQ(take(), (V{"b.enable"}));
  engine.step();
  EXPECT_EQ(take(), (V{"b.start", "b.update", "b.late"}));
  (void)o;
}

TEST_F(Lifecycle, BuildDefersHooksUntilTheOutermostBuildCloses) {
  engine.beginBuild();
  GameObject* root = engine.createObject("root");
  probe(root, "r");
  engine.beginBuild();
  probe(engine.createObject("kid", root), "k");
  // Closes only the inner build, so nothing runs yet. The outer endBuild then wakes and enables
  // one component after another, parent before child.
  engine.endBuild();
  EXPECT_TRUE(take().empty());
  engine.endBuild();
  EXPECT_EQ(take(), (V{"r.awake", "r.enable", "k.awake", "k.enable"}));
}

TEST_F(Lifecycle, FixedStepsPerFrameFollowTimeScale) {
  GameObject* o = engine.createObject("o");
  probe(o, "a");
  auto countFixed = [&](int frames) {
    int n = 0;
    for (int i = 0; i < frames; ++i) engine.step(50);
    for (auto& s : take(true)) n += s == "a.fixed";
    return n;
  };
  // Leaves 50 ticks waiting, less than one step. Six frames then bring the total to 350: five
  // steps, with 50 left over. At half scale twelve frames add 12 * 25 = 300 ticks, so again five
  // steps and 50 left.
  engine.step(50);
  take();
  EXPECT_EQ(countFixed(6), 5);  // 6 frames x 50 ticks = 300 ticks = 5 steps
  engine.time().setTimeScale(0.5f);
  EXPECT_EQ(countFixed(12), 5);
  engine.time().setTimeScale(0.0f);
  EXPECT_EQ(countFixed(30), 0);
  EXPECT_EQ(engine.time().deltaTime(), 0.0f);
  EXPECT_NEAR(engine.time().unscaledDeltaTime(), 1.0f / 60, 1e-6);
}

TEST_F(Lifecycle, LongFramesAreClampedAndCatchUpIsCapped) {
  GameObject* o = engine.createObject("o");
  probe(o, "a");
  engine.step(50);
  take();
  // Unclamped, 15000 ticks would mean 250 steps. Clamped to 0.1 s they add 300 to the 50 already
  // waiting: 350 / 60 gives 5.
  engine.step(3000 * 5);  // a 5 s hitch
  int fixed = 0;
  for (auto& s : take(true)) fixed += s == "a.fixed";
  EXPECT_EQ(fixed, 5);  // clamped to 0.1 s of play
  EXPECT_NEAR(engine.time().unscaledDeltaTime(), 0.1f, 1e-6);
}

TEST_F(Lifecycle, DestroyInsideUpdateIsSafeAndImmediateForFinds) {
  GameObject* a = engine.createObject("a");
  GameObject* b = engine.createObject("b");
  Probe* pa = probe(a, "a");
  probe(b, "b");
  Ref<GameObject> rb(b);
  engine.step();
  take();
  // a was created first and updates first, so b is destroyed before its turn in the same frame.
  pa->onUpdate = [&](Probe&) {
    b->destroy();
    EXPECT_FALSE(rb);  // reads empty at once
    EXPECT_EQ(engine.find("b"), nullptr);
    // The memory of a must last until this hook returns, as the running lambda is stored in its
    // probe. a.late is missing from the list below because a destroyed object gets no further
    // frame hooks.
    a->destroy();  // itself
  };
  engine.step();
  // b never updates once destroyed; onDisable runs at once, onDestroy at the end of frame.
  EXPECT_EQ(take(), (V{"a.update", "b.disable", "a.disable", "b.destroy", "a.destroy"}));
  EXPECT_EQ(engine.objectCount(), 0);
  engine.step();
  EXPECT_TRUE(take().empty());
}

TEST_F(Lifecycle, DestroyChildrenWithParentAndSingleComponent) {
  GameObject* p = engine.createObject("p");
  GameObject* c = engine.createObject("c", p);
  probe(p, "p");
  Probe* cc = probe(c, "c");
  Probe* extra = probe(c, "x");
  engine.step();
  take();
  // Destroys one component only: x is disabled at once and gone from getComponents, while c and
  // its other probe keep running. x.destroy follows the late updates of that frame.
  engine.destroy(extra);
  EXPECT_EQ(c->getComponents<Probe>().size(), 1u);
  engine.step();
  EXPECT_EQ(take(), (V{"x.disable", "p.update", "c.update", "p.late", "c.late", "x.destroy"}));
  Ref<Probe> rc(cc);
  // Takes the child along, so the reference to the child's probe reads empty before any step. Both
  // hook passes go parent first.
  p->destroy();
  EXPECT_FALSE(rc);
  engine.step();
  EXPECT_EQ(take(), (V{"p.disable", "c.disable", "p.destroy", "c.destroy"}));
  EXPECT_EQ(engine.objectCount(), 0);
}

TEST_F(Lifecycle, DestroyAfterDelay) {
  GameObject* o = engine.createObject("o");
  o->destroy(0.5);
  // 29 * 50 = 1450 ticks, just short of the 1500 that make 0.5 s.
  for (int i = 0; i < 29; ++i) engine.step(50);
  EXPECT_EQ(engine.objectCount(), 1);
  engine.step(50);  // 30 frames = 0.5 s
  EXPECT_EQ(engine.objectCount(), 0);
}

TEST_F(Lifecycle, ComponentsAddedDuringUpdateStartNextFrame) {
  GameObject* o = engine.createObject("o");
  Probe* p = probe(o, "a");
  engine.step();
  take();
  p->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    probe(engine.createObject("n"), "n");
  };
  engine.step();
  EXPECT_EQ(take(), (V{"a.update", "n.awake", "n.enable", "a.late"}));
  engine.step();
  // The starts run before all updates of the frame, so n.start comes ahead of a.update although a
  // is older.
  EXPECT_EQ(take(), (V{"n.start", "a.update", "n.update", "a.late", "n.late"}));
}

TEST_F(Lifecycle, FindsAndPersistentObjectsSurviveNothingElse) {
  GameObject* a = engine.createObject("RunPath");
  a->setTag("Man");
  GameObject* hidden = engine.createObject("hidden");
  hidden->setActive(false);
  probe(hidden, "h");
  EXPECT_EQ(engine.find("RunPath"), a);
  // Inactive objects are left out of finds unless the second argument asks for them; the type
  // finds below follow the same rule.
  EXPECT_EQ(engine.find("hidden"), nullptr);
  EXPECT_EQ(engine.find("hidden", true), hidden);
  EXPECT_EQ(engine.findWithTag("Man"), a);
  EXPECT_EQ(engine.findObjectOfType<Probe>(), nullptr);
  EXPECT_NE(engine.findObjectOfType<Probe>(true), nullptr);
  GameObject* kid = engine.createObject("kid", a);
  // Called on the child but read on its parent: the mark reaches up the hierarchy.
  kid->dontDestroyOnLoad();
  EXPECT_TRUE(a->persistent());
}

TEST_F(Lifecycle, FindsByTypeFollowAddsDestroysAndActivity) {
  GameObject* a = engine.createObject("a");
  GameObject* b = engine.createObject("b");
  probe(b, "b1");
  EXPECT_EQ(engine.findObjectsOfType<Probe>().size(), 1u);
  Probe* a1 = probe(a, "a1");  // an older object gains one: creation order still rules
  // ASSERT, because the next line indexes the result.
  ASSERT_EQ(engine.findObjectsOfType<Probe>().size(), 2u);
  EXPECT_EQ(engine.findObjectsOfType<Probe>()[0], a1);
  EXPECT_EQ(engine.findObjectOfType<Probe>(), a1);
  a->setActive(false);
  EXPECT_EQ(engine.findObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(engine.findObjectsOfType<Probe>(true).size(), 2u);
  b->destroy();  // at once, before its memory goes at the end of the frame
  EXPECT_EQ(engine.findObjectsOfType<Probe>(true).size(), 1u);
  engine.step();
  EXPECT_EQ(engine.findObjectsOfType<Probe>(true).size(), 1u);
  EXPECT_EQ(engine.findObjectsOfType<Component>(true).size(), 1u);  // by base class too
}

TEST_F(Lifecycle, AppEventsReachActiveComponents) {
  // Each call adds 1 for true and -1 for false, so one number shows both that the event arrived
  // and which value it carried.
  struct App : Component {
    int paused = 0, focus = 0;
    void onApplicationPause(bool p) override { paused += p ? 1 : -1; }
    void onApplicationFocus(bool f) override { focus += f ? 1 : -1; }
  };
  auto* on = engine.createObject("on")->addComponent<App>();
  GameObject* offObj = engine.createObject("off");
  auto* off = offObj->addComponent<App>();
  offObj->setActive(false);
  engine.setApplicationPaused(true);
  engine.setApplicationFocus(false);
  EXPECT_EQ(on->paused, 1);
  EXPECT_EQ(on->focus, -1);
  EXPECT_EQ(off->paused, 0);
}

}  // namespace
