/*
 * Checks how an Animator moves between states, fires clip events and writes animated properties,
 * mostly by exact frame. Clips and controllers are parsed from JSON in the test, given to an
 * Animator, and played by fixed engine steps of 50 ticks, 1/60 s each. Events arrive at a Receiver
 * on the same object, which notes the frame of each call. An engine has to be prepared by setUp
 * before actors are made in it. Within an update a due transition is taken first, and the state it
 * leads to then plays for that step, which explains most of the frame numbers expected here.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/color_target.h"
#include "engine/assets/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace eng;

namespace {

// Records the animation events it receives, with the frame they arrived in.
class Receiver : public Component {
 public:
  struct Call {
    std::string method;
    std::string argument;
    int64_t frame;
  };
  std::vector<Call> calls;
  // Lets a test act from inside an event, for example by destroying the object while its animator
  // is still firing.
  std::function<void(const std::string&)> onCall;

  Receiver() { setHooks(0); }
  // A clip event finds its handler by the names listed here. Only onHalf takes the event's
  // argument; the others are called without it.
  static void describe(Fields<Receiver>& f) {
    f.method("onStart", &Receiver::onStart);
    f.method("onHalf", &Receiver::onHalf);
    f.method("onEnd", &Receiver::onEnd);
    f.method("a", &Receiver::a);
    f.method("b", &Receiver::b);
  }
  void onStart() { record("onStart", ""); }
  void onHalf(const std::string& arg) { record("onHalf", arg); }
  void onEnd() { record("onEnd", ""); }
  void a() { record("a", ""); }
  void b() { record("b", ""); }

  // Frames come back in order of arrival with repeats kept, so comparing the whole list catches an
  // event that is missing, late or fired twice.
  std::vector<int64_t> framesOf(const std::string& m) const {
    std::vector<int64_t> out;
    for (auto& c : calls)
      if (c.method == m) out.push_back(c.frame);
    return out;
  }

 private:
  // The call is stored before onCall runs, so it is on record even when the callback destroys or
  // deactivates the object. Nothing here touches the component after the callback.
  void record(const std::string& m, const std::string& arg) {
    calls.push_back({m, arg, engine().time().frameCount()});
    if (onCall) onCall(m);
  }
};

// Shared by the fixture and by the test that builds an engine of its own for each case.
void setUp(Engine& e) {
  Animation::install(e);
  e.registry().add<Receiver>("Receiver");
}

// Tests add this straight to an object and never name it in data, so it isn't registered and has
// no describe.
class Tint : public Component, public ColorTarget {
 public:
  Color c = Color::white();
  Tint() { setHooks(0); }
  Color color() const override { return c; }
  void setColor(Color x) override { c = x; }
};

// A parse error fails the test with its message but doesn't stop it, and the caller then gets a
// null clip.
std::shared_ptr<const AnimationClip> clip(const std::string& json) {
  std::string err;
  auto c = AnimationClip::parse(json, "test.anim.json", &err);
  EXPECT_TRUE(c) << err;
  return c;
}

// The map stands in for the resource loader: its keys are the clip paths that the controller's
// JSON uses.
std::shared_ptr<const AnimatorController> controller(
    const std::string& json,
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips = {}) {
  std::string err;
  auto c = AnimatorController::parse(
      json, "test.controller.json",
      [&](const std::string& p, std::string* why) -> std::shared_ptr<const AnimationClip> {
        // A path that isn't in the map makes the parse fail, so a typing error in a test shows up
        // as the reason given here.
        auto it = clips.find(p);
        if (it != clips.end()) return it->second;
        *why = "not among the test's clips";
        return nullptr;
      },
      &err);
  EXPECT_TRUE(c) << err;
  return c;
}

// Idle --go--> Run (0.5 s, events at 0, 0.25 and the end) --exit 1--> Idle.
const char* kRunController = R"({
  "parameters": [{"name": "go"}, {"name": "win"}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle"},
    {"name": "Run", "clip": "Man/Run"},
    {"name": "Win"}
  ],
  "transitions": [
    {"from": "Idle", "to": "Run", "trigger": "go"},
    {"from": "Run", "to": "Win", "trigger": "win"},
    {"from": "Run", "to": "Idle", "exitTime": 1.0}
  ]
})";
// The last event lies exactly at the clip's length, which is allowed; only a length shorter than
// the last event is refused.
const char* kRunClip = R"({
  "length": 0.5,
  "events": [
    {"time": 0, "function": "onStart"},
    {"time": 0.25, "function": "onHalf", "argument": "half"},
    {"time": 0.5, "function": "onEnd"}
  ]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() { setUp(engine); }
  // Plain pointers to things that live in the engine; they must not be used once the object is
  // destroyed.
  struct Actor {
    GameObject* go;
    Animator* anim;
    Receiver* rx;
  };
  // One controller can be passed to several actors, since each Animator keeps its own state, time
  // and triggers.
  Actor makeActor(std::shared_ptr<const AnimatorController> ctl, GameObject* parent = nullptr) {
    GameObject* go = engine.createObject("actor", parent);
    auto* rx = go->addComponent<Receiver>();
    auto* an = go->addComponent<Animator>();
    an->setController(std::move(ctl));
    return {go, an, rx};
  }
  // Sixty steps make one second at time scale 1, that is 3000 ticks.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step(50);
  }
  Engine engine;
};

TEST_F(AnimatorTest, DefaultStateIsCurrentBeforeAnyUpdateAndAfterEachActivation) {
  auto ctl = controller(kRunController, {{"Man/Run", clip(kRunClip)}});
  Actor a = makeActor(ctl);
  // No step has run yet, so the default state must be readable as soon as the controller is set.
  EXPECT_TRUE(a.anim->isCurrentState("Idle"));
  EXPECT_EQ(a.anim->currentStateName(), "Idle");

  // Made under an inactive parent: never woken, still in its default state.
  GameObject* hidden = engine.createObject("hidden");
  // The parent is switched off before the actor is made under it; in the other order the animator
  // would already have woken.
  hidden->setActive(false);
  Actor b = makeActor(ctl, hidden);
  EXPECT_FALSE(b.anim->awakened());
  EXPECT_TRUE(b.anim->isCurrentState("Idle"));

  // Moved on, then deactivated and shown again: back in the default state.
  a.anim->setTrigger("go");
  // Three steps enter Run and play 0.05 s of its 0.5 s, well short of the exit time, so only the
  // reactivation can bring Idle back.
  steps(3);
  EXPECT_TRUE(a.anim->isCurrentState("Run"));
  a.go->setActive(false);
  a.go->setActive(true);
  EXPECT_TRUE(a.anim->isCurrentState("Idle"));
  EXPECT_DOUBLE_EQ(a.anim->stateTime(), 0.0);
}

// The trigger is set by a per-frame hook of frame 1, so the animate phase of the same frame
// takes the transition; an event at t fires in the first frame whose played time reaches t.
TEST_F(AnimatorTest, TriggerReachesItsStateAndFiresEventsOnTheRightFrame) {
  struct Case {
    const char* name;
    Animator::UpdateMode mode;
    float timeScale;
    std::vector<int64_t> start, half, end;
    const char* stateAfter40;
  };
  // At half speed a frame plays 1/120 s, so 0.25 s takes 30 frames. After 40 frames only 0.33 s
  // has played, which is why that row has no end event and is still in Run.
  const Case cases[] = {
      // 0.25 s = 15 frames of 1/60 s; the end, 0.5 s, is frame 30; frame 31 leaves by exit time.
      {"game time", Animator::UpdateMode::Normal, 1.0f, {1}, {15}, {30}, "Idle"},
      {"half speed", Animator::UpdateMode::Normal, 0.5f, {1}, {30}, {}, "Run"},
      {"real time at scale 0", Animator::UpdateMode::UnscaledTime, 0.0f, {1}, {15}, {30}, "Idle"},
      // Game time stands still: the state is entered, its start is reached, nothing plays on.
      {"game time at scale 0", Animator::UpdateMode::Normal, 0.0f, {1}, {}, {}, "Run"},
  };
  auto ctl = controller(kRunController, {{"Man/Run", clip(kRunClip)}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each row starts the frame count afresh, so the first step is frame 1 every
    // time.
    Engine e;
    setUp(e);
    e.time().setTimeScale(c.timeScale);
    GameObject* go = e.createObject("hero");
    auto* rx = go->addComponent<Receiver>();
    auto* an = go->addComponent<Animator>();
    an->setController(ctl);
    an->setUpdateMode(c.mode);
    // A probe sets the trigger in its per-frame hook of frame 1 and reads the state late.
    struct Probe : Component {
      Animator* an = nullptr;
      std::string lateState;
      void update() override {
        if (engine().time().frameCount() == 1) an->setTrigger("go");
      }
      // Reading Run here, in the frame whose update set the trigger, shows that animators advance
      // between the two hooks.
      void lateUpdate() override {
        if (engine().time().frameCount() == 1) lateState = an->currentStateName();
      }
    };
    auto* probe = go->addComponent<Probe>();
    probe->an = an;
    for (int i = 0; i < 40; ++i) e.step(50);
    EXPECT_EQ(probe->lateState, "Run");  // same frame as the trigger
    EXPECT_EQ(rx->framesOf("onStart"), c.start);
    EXPECT_EQ(rx->framesOf("onHalf"), c.half);
    EXPECT_EQ(rx->framesOf("onEnd"), c.end);
    EXPECT_EQ(an->currentStateName(), c.stateAfter40);
    for (auto& call : rx->calls) {
      if (call.method == "onHalf") {
        EXPECT_EQ(call.argument, "half");
      }
    }
    EXPECT_FALSE(an->isTriggerSet("go"));  // consumed
  }
}

TEST_F(AnimatorTest, LoopingClipFiresEachEventOncePerPassIncludingStartAndEnd) {
  // 0.1 s = 6 frames. Its end and the next pass's start are reached in the same update.
  auto loop = clip(R"({"length": 0.1, "loop": true,
    "events": [{"time": 0, "function": "a"}, {"time": 0.1, "function": "b"}]})");
  // With no defaultState given, the only state is the one that plays.
  auto ctl = controller(R"({"states": [{"name": "Spin", "clip": "Spin"}]})", {{"Spin", loop}});
  Actor x = makeActor(ctl);
  // Three passes of 6 frames. Frame 18 ends the third pass and starts the fourth, so "a" is called
  // four times and "b" three.
  steps(18);
  EXPECT_EQ(x.rx->framesOf("a"), (std::vector<int64_t>{1, 6, 12, 18}));
  EXPECT_EQ(x.rx->framesOf("b"), (std::vector<int64_t>{6, 12, 18}));

  // One long update over several passes fires every pass, in order.
  Actor y = makeActor(ctl);
  // A pass is 300 ticks, so 1000 ticks reach the starts at 0, 300, 600 and 900 and the ends at
  // 300, 600 and 900. At a shared tick the end comes first, which gives "abababa".
  y.anim->advance(1000);  // 0 .. 3.33 passes
  std::string order;
  for (auto& c : y.rx->calls) order += c.method;
  EXPECT_EQ(order, "abababa");
  // Cleared so that the second string holds only what the 200 ticks add.
  y.rx->calls.clear();
  y.anim->advance(200);  // to 1200 ticks: the end of pass 3 and the start of pass 4
  order.clear();
  for (auto& c : y.rx->calls) order += c.method;
  EXPECT_EQ(order, "ba");
}

TEST_F(AnimatorTest, NonLoopingClipHoldsItsEndAndNeverRefires) {
  auto once = clip(R"({"length": 0.1, "events": [{"time": 0.1, "function": "b"}],
    "tracks": [{"property": "position.x", "keys": [{"time": 0, "value": 0}, {"time": 0.1, "value": 6}]}]})");
  auto ctl = controller(R"({"states": [{"name": "Once", "clip": "c"}]})", {{"c", once}});
  Actor x = makeActor(ctl);
  // Five of the clip's six frames: 6 * 5/6 puts x at 5, and the event at the end isn't due yet.
  steps(5);
  EXPECT_NEAR(x.go->transform().localPosition().x, 5.0f, 1e-5f);
  EXPECT_TRUE(x.rx->framesOf("b").empty());
  steps(20);
  // Steps 7 to 25 go on past the end, and the single entry shows that none of them fires the event
  // again.
  EXPECT_EQ(x.rx->framesOf("b"), (std::vector<int64_t>{6}));
  EXPECT_FLOAT_EQ(x.go->transform().localPosition().x, 6.0f);
  EXPECT_NEAR(x.anim->normalizedTime(), 25.0 / 6.0, 1e-9);  // keeps counting past the end
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionConsumesIt) {
  auto ctl = controller(kRunController, {{"Man/Run", clip(kRunClip)}});
  Actor a = makeActor(ctl);
  // The trigger is a known parameter, so it is stored and waits; it isn't dropped just because the
  // current state has no use for it.
  a.anim->setTrigger("win");  // no transition from Idle uses it
  steps(10);
  EXPECT_TRUE(a.anim->isCurrentState("Idle"));
  EXPECT_TRUE(a.anim->isTriggerSet("win"));

  a.anim->setTrigger("go");
  // Both triggers are set now, yet "win" isn't used in this update although Run, just entered, has
  // a transition for it.
  steps(1);  // one transition per update: Idle -> Run
  EXPECT_TRUE(a.anim->isCurrentState("Run"));
  EXPECT_TRUE(a.anim->isTriggerSet("win"));
  steps(1);  // Run -> Win
  EXPECT_TRUE(a.anim->isCurrentState("Win"));
  EXPECT_FALSE(a.anim->isTriggerSet("win"));

  // resetTrigger withdraws a trigger before it is taken.
  Actor b = makeActor(ctl);
  b.anim->setTrigger("go");
  // Both calls come before any step, so the animator never has an update in which the trigger is
  // set.
  b.anim->resetTrigger("go");
  steps(2);
  EXPECT_TRUE(b.anim->isCurrentState("Idle"));
}

TEST_F(AnimatorTest, ExitTimeAndAnyStateTransitions) {
  // A dialog: Idle --show--> Show --(end)--> Idle; "hide" from any state.
  auto show = clip(R"({"length": 0.2})");
  auto hide = clip(R"({"length": 0.3})");
  auto ctl = controller(R"({
    "parameters": [{"name": "show", "type": "trigger"}, {"name": "hide"}],
    "states": [{"name": "Idle"}, {"name": "Show", "clip": "show"}, {"name": "Hide", "clip": "hide"}],
    "transitions": [
      {"from": "*", "to": "Hide", "trigger": "hide"},
      {"from": "Idle", "to": "Show", "trigger": "show"},
      {"from": "Show", "to": "Idle", "exitTime": 1}
    ]})",
                        {{"show", show}, {"hide", hide}});
  Actor d = makeActor(ctl);
  d.anim->setTrigger("show");
  // The exit time is checked against what was played before the update, so the step that reaches
  // 0.2 s stays in Show and the thirteenth leaves.
  steps(12);  // 0.2 s played: at the end, still in Show
  EXPECT_TRUE(d.anim->isCurrentState("Show"));
  steps(1);
  EXPECT_TRUE(d.anim->isCurrentState("Idle"));
  d.anim->setTrigger("show");
  steps(3);
  d.anim->setTrigger("hide");  // from the middle of Show
  steps(1);
  EXPECT_TRUE(d.anim->isCurrentState("Hide"));
  // The update that takes the transition also plays the new state for its full step, so the time
  // is one frame and not zero.
  EXPECT_NEAR(d.anim->stateTime(), 1.0 / 60.0, 1e-12);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsStateAndPose) {
  // With no length given, the last key sets it to 1 s, so y rises by one unit per frame.
  auto once = clip(R"({"tracks": [{"property": "position.y",
    "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 60}]}]})");
  auto ctl = controller(R"({"states": [{"name": "Move", "clip": "m"}]})", {{"m", once}});
  Actor a = makeActor(ctl);
  steps(10);
  EXPECT_NEAR(a.go->transform().localPosition().y, 10.0f, 1e-4f);
  // Disabling the component only pauses it; deactivating the object and showing it again would
  // return it to the default state.
  a.anim->setEnabled(false);
  steps(10);
  EXPECT_NEAR(a.go->transform().localPosition().y, 10.0f, 1e-4f);
  EXPECT_NEAR(a.anim->stateTime(), 10.0 / 60.0, 1e-12);
}

TEST_F(AnimatorTest, PropertyTracksDriveChildrenByPath) {
  // Paths are child names joined by slashes, starting at the animator's own object, and the empty
  // path means that object itself.
  auto c = clip(R"({
    "length": 1,
    "tracks": [
      {"path": "Body", "property": "position", "keys": [
        {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [2, 4, -6]}]},
      {"path": "Body/Arm", "property": "rotation.z", "keys": [
        {"time": 0, "value": 0}, {"time": 0.5, "value": 90}]},
      {"path": "", "property": "scale", "keys": [
        {"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [3, 3, 3]}]},
      {"path": "Body/Hat", "property": "active", "keys": [
        {"time": 0, "value": false}, {"time": 0.5, "value": true}]},
      {"path": "Panel", "property": "color", "keys": [
        {"time": 0, "value": "#FF000000"}, {"time": 1, "value": [0, 0, 1, 1]}]},
      {"path": "Label", "property": "alpha", "keys": [
        {"time": 0, "value": 1}, {"time": 1, "value": 0}]}
    ]})");
  auto ctl = controller(R"({"states": [{"name": "Play", "clip": "c"}]})", {{"c", c}});
  GameObject* root = engine.createObject("root");
  // These names have to match the paths in the clip exactly.
  GameObject* body = engine.createObject("Body", root);
  GameObject* arm = engine.createObject("Arm", body);
  GameObject* hat = engine.createObject("Hat", body);
  auto* panel = engine.createObject("Panel", root)->addComponent<Tint>();
  auto* label = engine.createObject("Label", root)->addComponent<Tint>();
  // A colour other than white, so that an alpha track that also wrote the other channels would be
  // noticed.
  label->c = Color(0.2f, 0.4f, 0.6f, 1);
  auto* an = root->addComponent<Animator>();
  an->setController(ctl);

  // A quarter of the way: position is 0.25 * (2, 4, -6) and scale 1 + 0.25 * 2. The panel goes
  // from transparent red to opaque blue with each channel blended by itself, giving red 0.75, blue
  // 0.25 and alpha 0.25.
  steps(15);  // 0.25 s
  EXPECT_TRUE(approximately(body->transform().localPosition(), Vec3(0.5f, 1, -1.5f)));
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 45.0f, 1e-3f);
  EXPECT_TRUE(approximately(root->transform().localScale(), Vec3(1.5f, 1.5f, 1.5f)));
  EXPECT_FALSE(hat->activeSelf());
  EXPECT_NEAR(panel->c.r, 0.75f, 1e-5f);
  EXPECT_NEAR(panel->c.b, 0.25f, 1e-5f);
  EXPECT_NEAR(panel->c.a, 0.25f, 1e-5f);
  EXPECT_NEAR(label->c.a, 0.75f, 1e-5f);
  EXPECT_FLOAT_EQ(label->c.g, 0.4f);  // alpha leaves the colour alone

  steps(15);  // 0.5 s: the hat's key is reached, the arm holds its last key from here
  // The hat was inactive until now, so a track has to reach its target even while that target is
  // switched off.
  EXPECT_TRUE(hat->activeSelf());
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 90.0f, 1e-3f);
  // Now 1.5 s in, past the clip's 1 s, so every track rests on its last key.
  steps(60);
  EXPECT_TRUE(approximately(body->transform().localPosition(), Vec3(2, 4, -6)));
  EXPECT_EQ(panel->c, Color(0, 0, 1, 1));
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 90.0f, 1e-3f);
}

TEST_F(AnimatorTest, MissingTargetsAreLoggedOnceAndSkipped) {
  auto c = clip(R"({"tracks": [
    {"path": "Nope", "property": "position.x", "keys": [{"time": 0, "value": 1}]},
    {"path": "Plain", "property": "alpha", "keys": [{"time": 0, "value": 1}]},
    {"path": "", "property": "position.x", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 60}]}
  ], "events": [{"time": 0, "function": "nobodyHasThis"}]})");
  auto ctl = controller(R"({"states": [{"name": "S", "clip": "c"}]})", {{"c", c}});
  // The capture begins before the actor exists, so messages from setting it up would be counted as
  // well.
  LogCapture log;
  Actor a = makeActor(ctl);
  // This child is added after the controller is set and is still found, so targets aren't looked
  // up before the first update. It has no colour component, which is a different complaint from a
  // missing path.
  engine.createObject("Plain", a.go);
  steps(5);
  // Five steps with three faults give three lines, one for each fault and not one for each frame.
  EXPECT_EQ(log.lines(), 3) << log.text();
  EXPECT_TRUE(log.contains("\"Nope\"")) << log.text();
  EXPECT_TRUE(log.contains("no component with a colour")) << log.text();
  EXPECT_TRUE(log.contains("nobodyHasThis")) << log.text();
  EXPECT_NEAR(a.go->transform().localPosition().x, 5.0f, 1e-4f);  // the good track still plays
}

TEST_F(AnimatorTest, EventHandlersMayDestroyOrDeactivateTheirObject) {
  // Both events are due at 0.05 s, frame 3, so the first handler runs while the second event of
  // the same update is still pending.
  auto c = clip(R"({"length": 0.1, "events": [
    {"time": 0.05, "function": "a"}, {"time": 0.05, "function": "b"}]})");
  auto ctl = controller(R"({"states": [{"name": "S", "clip": "c"}]})", {{"c", c}});
  Actor x = makeActor(ctl);
  // The Ref turns false when the object is destroyed, so the check below needn't touch the raw
  // pointers in x.
  Ref<GameObject> xRef(x.go);
  x.rx->onCall = [&](const std::string&) { x.go->destroy(); };
  Actor y = makeActor(ctl);
  y.rx->onCall = [&](const std::string&) { y.go->setActive(false); };
  steps(6);
  EXPECT_FALSE(xRef);
  ASSERT_EQ(y.rx->calls.size(), 1u);  // the second event of that update no longer reached it
  EXPECT_EQ(y.rx->calls[0].method, "a");
  // The one that remains is y's, which is still counted although its object is inactive.
  EXPECT_EQ(Animation::of(engine).animatorCount(), 1);  // the destroyed one left the list
}

TEST_F(AnimatorTest, UnknownTriggersAndStatesAreLoggedAndIgnored) {
  auto ctl = controller(kRunController, {{"Man/Run", clip(kRunClip)}});
  Actor a = makeActor(ctl);
  LogCapture log;
  // Names are case-sensitive: the controller knows "go", not "Go".
  a.anim->setTrigger("Go");
  EXPECT_FALSE(a.anim->play("Jump"));
  EXPECT_TRUE(log.contains("\"Go\"")) << log.text();
  EXPECT_TRUE(log.contains("\"Jump\"")) << log.text();
  EXPECT_TRUE(a.anim->isCurrentState("Idle"));
  // play switches the state at once, without waiting for an update.
  EXPECT_TRUE(a.anim->play("Run"));
  EXPECT_TRUE(a.anim->isCurrentState("Run"));

  // An animator without a controller has no state: it matches no name, reports an empty one, and
  // must get through a step.
  Animator* bare = engine.createObject("bare")->addComponent<Animator>();
  EXPECT_FALSE(bare->isCurrentState("Idle"));
  EXPECT_EQ(bare->currentStateName(), "");
  steps(1);
}

}  // namespace
