// Animators, controllers and clips made from data files, as content uses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/color_target.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace eng;

namespace {

// The smallest colour target a track can drive: it stores what it is given, so a test can read the
// animated colour back. Its describe lists nothing because no field of it is set from data.
class Tint : public Component, public ColorTarget {
 public:
  Color c = Color::white();
  Tint() { setHooks(0); }
  static void describe(Fields<Tint>&) {}
  Color color() const override { return c; }
  void setColor(Color x) override { c = x; }
};

// Stands in for a dialog: its hide clip as a field, and the show clip's end event.
class DialogProbe : public Component {
 public:
  Asset<AnimationClip> hidingAnimation;
  std::vector<std::string> shown;
  std::vector<int64_t> shownFrames;
  DialogProbe() { setHooks(0); }
  // The strings here are the names that data files use, so renaming one breaks the prefab or clip
  // that mentions it, even though the C++ still compiles.
  static void describe(Fields<DialogProbe>& f) {
    f.field("hidingAnimation", &DialogProbe::hidingAnimation);
    f.method("onShown", &DialogProbe::onShown);
  }
  // The frame is kept beside the argument so that a test can check when the event came as well as
  // that it came.
  void onShown(const std::string& arg) {
    shown.push_back(arg);
    shownFrames.push_back(engine().time().frameCount());
  }
};

// The data directory is found from this source file's own path, so it has to stay beside the file,
// and the path given to the compiler must still be valid when the test runs.
std::string dataDir() {
  return (std::filesystem::path(__FILE__).parent_path() / "data").string();
}

class AnimatorData : public ::testing::Test {
 protected:
  // The resource root and the component names have to be in place before a prefab is instantiated,
  // since the prefab's file and its component types are both looked up by name.
  AnimatorData() {
    Animation::install(engine);
    engine.resources().setRoot(dataDir());
    auto& reg = engine.registry();
    registerEngineComponents(reg);
    reg.add<Tint>("Tint");
    reg.add<DialogProbe>("DialogProbe");
  }
  Engine engine;
};

TEST_F(AnimatorData, DialogFromAPrefabShowsAndHidesInRealTimeAtTimeScaleZero) {
  // With the scale at zero game time never moves, so the dialog can play only if its animator runs
  // on unscaled time.
  engine.time().setTimeScale(0);
  GameObject* dlg = instantiatePrefab(engine, "Dialog/TestDialog");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(engine.contentErrors(), 0);
  auto* anim = dlg->getComponent<Animator>();
  auto* probe = dlg->getComponent<DialogProbe>();
  auto* panel = dlg->transform().find("Panel")->gameObject().getComponent<Tint>();
  ASSERT_TRUE(anim && probe && panel);

  // The template is inactive: nothing has woken, yet the state reads as the default.
  EXPECT_FALSE(anim->awakened());
  EXPECT_TRUE(anim->isCurrentState("Idle"));
  ASSERT_TRUE(probe->hidingAnimation);
  EXPECT_DOUBLE_EQ(probe->hidingAnimation->length(), 0.3);

  dlg->setActive(true);
  anim->setTrigger("show");
  // A step of 50 ticks is 1/60 s, so six steps play 0.1 s. That is 0.4 of the clip: alpha 0.4 fits
  // a linear rise from 0 to 1, and scale 0.7 fits one from 0.5 to 1.
  for (int i = 0; i < 6; ++i) engine.step(50);  // 0.1 s of 0.25
  EXPECT_TRUE(anim->isCurrentState("Show"));
  EXPECT_NEAR(panel->c.a, 0.4f, 1e-5f);
  EXPECT_NEAR(panel->transform().localScale().x, 0.7f, 1e-5f);
  for (int i = 0; i < 9; ++i) engine.step(50);  // frame 15 reaches the end
  EXPECT_EQ(probe->shown, std::vector<std::string>{"show"});
  EXPECT_EQ(probe->shownFrames, std::vector<int64_t>{15});
  // The end event fires on step 15 while Show is still current; the way back to Idle is taken by
  // the next update, step 16.
  engine.step(50);
  EXPECT_TRUE(anim->isCurrentState("Idle"));

  anim->setTrigger("hide");
  for (int i = 0; i < 9; ++i) engine.step(50);  // 0.15 s of 0.3
  // The animator sits on the dialog's root, not on the panel, so the clip can switch the panel off
  // without stopping itself. The panel is only deactivated, so this reference stays usable below.
  GameObject& panelObj = dlg->transform().find("Panel")->gameObject();
  EXPECT_NEAR(panelObj.transform().localPosition().y, -960.0f, 1e-3f);
  EXPECT_TRUE(panelObj.activeSelf());
  // Nine more steps complete the 18 that make 0.3 s. The panel was still active halfway because an
  // active track changes at its key and doesn't blend.
  for (int i = 0; i < 9; ++i) engine.step(50);
  EXPECT_FALSE(panelObj.activeSelf());
  EXPECT_EQ(probe->shown.size(), 1u);    // the show event never came again
  EXPECT_EQ(engine.time().time(), 0.0);  // game time stood still throughout
}

TEST_F(AnimatorData, ClipsAndControllersLoadByResourcePath) {
  auto ctl = engine.resources().load<AnimatorController>("Anim/Dialog");
  ASSERT_TRUE(ctl);
  // The count is asserted, not just expected, because the lines below index into this vector.
  ASSERT_EQ(ctl->states().size(), 3u);
  EXPECT_EQ(ctl->states()[ctl->defaultState()].name, "Idle");
  auto show = ctl->states()[ctl->findState("Show")].clip;
  ASSERT_TRUE(show);
  EXPECT_DOUBLE_EQ(show->length(), 0.25);
  // The comparison below is of pointers, so two equal copies of the clip would fail it.
  EXPECT_EQ(show->name(), "Anim/DialogShow");
  // The controller's clips are the cached assets, shared with any field that names them.
  EXPECT_EQ(show.get(), engine.resources().load<AnimationClip>("Anim/DialogShow").get());

  // The capture starts after the good loads, so the single line counted is the failed load's.
  LogCapture log;
  EXPECT_FALSE(engine.resources().load<AnimationClip>("Anim/Nope"));
  EXPECT_EQ(log.lines(), 1);
  EXPECT_TRUE(log.contains("Anim/Nope")) << log.text();
}

// Content errors name the field and the value, so an author can find them.
TEST(AnimationFormat, BadClipsAndControllersAreRejectedWithTheFieldAndValue) {
  // expect is only a part of the message, so a row can check the field path and the value without
  // repeating the whole text.
  struct Case {
    const char* json;
    const char* expect;
  };
  // Values are printed back in compact form, which is why [1, 2] is reported as [1,2]. The last
  // text is 9 bytes long, so its error at byte 10 lies just past the end of the input.
  const Case clips[] = {
      {R"({"tracks": [{"property": "colour", "keys": [{"time": 0, "value": 1}]}]})",
       "x.anim.json: tracks[0].property: unknown property \"colour\""},
      {R"({"tracks": [{"property": "position", "keys": [{"time": 0, "value": [1, 2]}]}]})",
       "tracks[0].keys[0].value: expected [x, y, z], found [1,2]"},
      {R"({"tracks": [{"property": "rotation.w", "keys": [{"time": 0, "value": 1}]}]})",
       "unknown property \"rotation.w\""},
      {R"({"tracks": [{"property": "active", "keys": [{"time": 0, "value": 1}]}]})",
       "tracks[0].keys[0].value: expected true or false, found 1"},
      {R"({"tracks": [{"property": "color", "keys": [{"time": 0, "value": "#12"}]}]})",
       "expected \"#RRGGBB\" or \"#RRGGBBAA\", found \"#12\""},
      {R"({"tracks": [{"property": "alpha", "keys": [{"time": -1, "value": 1}]}]})",
       "tracks[0].keys[0].time: time must not be negative, found -1"},
      {R"({"length": 0.5, "events": [{"time": 0.75, "function": "f"}]})",
       "length: 0.5 is shorter than the last key or event at 0.75"},
      {R"({"events": [{"time": 0.1}]})", "events[0].function: missing"},
      {R"({"events": [{"time": 0.1, "function": "f", "argument": 3}]})",
       "events[0].argument: expected a string, found 3"},
      {R"({"lenght": 1})", "x.anim.json: lenght: unknown field"},
      {R"([1, 2])", "(top): expected an object"},
      {R"({"loop": )", "x.anim.json:1: byte 10: not valid JSON"},
  };
  for (const Case& c : clips) {
    SCOPED_TRACE(c.json);
    // A new string for each row keeps an earlier row's message from satisfying this one's search.
    std::string err;
    EXPECT_FALSE(AnimationClip::parse(c.json, "x.anim.json", &err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }

  // A state's clip can be a resource path or an object written in place. In the second form the
  // clip's own error follows the state's path, as in the last row.
  const Case controllers[] = {
      {R"({"states": []})", "states: expected a non-empty array"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1].name: duplicate state \"A\""},
      {R"({"states": [{"name": "A"}], "defaultState": "B"})", "defaultState: no state named \"B\""},
      {R"({"states": [{"name": "A", "clip": "Anim/Missing"}]})",
       "states[0].clip: \"Anim/Missing\": not found here"},
      {R"({"states": [{"name": "A", "speed": -1}]})",
       "states[0].speed: expected a number of at least 0"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
       "transitions[0]: needs a trigger, an exitTime or both"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "trigger": "go"}]})",
       "transitions[0].trigger: \"go\" is not among the parameters"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "B", "to": "A", "exitTime": 1}]})",
       "transitions[0].from: no state named \"B\""},
      {R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "A"}]})",
       "parameters[0].type: only \"trigger\" parameters exist"},
      {R"({"states": [{"name": "A", "clip": {"loop": 1}}]})",
       "states[0].clip: loop: expected true or false, found 1"},
  };
  // This resolver always fails, and its reason must turn up in the message for Anim/Missing. The
  // return type is spelled out because a bare nullptr would deduce the wrong one.
  auto resolver = [](const std::string&, std::string* why) -> std::shared_ptr<const AnimationClip> {
    *why = "not found here";
    return nullptr;
  };
  for (const Case& c : controllers) {
    SCOPED_TRACE(c.json);
    std::string err;
    EXPECT_FALSE(AnimatorController::parse(c.json, "x.controller.json", resolver, &err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(AnimationFormat, KeysAreSampledLinearlyAndHeldAtBothEnds) {
  std::string err;
  auto clip = AnimationClip::parse(R"({"tracks": [
      {"property": "position.x", "keys": [{"time": 1, "value": 10}, {"time": 0.5, "value": 0},
                                          {"time": 2, "value": 10}]},
      {"property": "active", "keys": [{"time": 0, "value": false}, {"time": 1, "value": true}]}
    ]})",
                                   "x", &err);
  ASSERT_TRUE(clip) << err;
  EXPECT_DOUBLE_EQ(clip->length(), 2.0);  // from the last key
  // Tracks keep the order in which the clip lists them. These references point into the clip, so
  // it has to outlive them.
  const PropertyTrack& x = clip->tracks()[0];
  const PropertyTrack& on = clip->tracks()[1];
  struct Sample {
    double t;
    float x;
    float on;
  };
  // At 0.75 the time is halfway from the key at 0.5 to the key at 1, giving 5; at 0.999 it is
  // 0.499 / 0.5 of the way, giving 9.98. Times 0 and 3 lie outside the position keys and take the
  // nearest key's value.
  for (Sample s : {Sample{0, 0, 0}, Sample{0.5, 0, 0}, Sample{0.75, 5, 0}, Sample{0.999, 9.98f, 0},
                   Sample{1, 10, 1}, Sample{1.5, 10, 1}, Sample{3, 10, 1}}) {
    SCOPED_TRACE(s.t);
    EXPECT_NEAR(x.sample(s.t).x, s.x, 1e-4f);  // keys were given out of order: sorted
    EXPECT_EQ(on.sample(s.t).x, s.on);         // active steps, never blends
  }
}

}  // namespace
