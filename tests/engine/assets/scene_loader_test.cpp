/*
 * Loads scene files into a running engine and follows them from JSON to live objects: prefab
 * instances, overrides, references, bindings and field values of many kinds. The first tests read
 * fixture scenes and compare the resulting objects by path; later ones use SceneErrors, which
 * writes small faulty scenes into a temporary asset folder. Two failure levels are kept apart. An
 * error inside a readable scene costs one log line and one count while the remaining objects are
 * built, whereas a file that cannot be used as a scene makes loadSceneNow() return false and keeps
 * the current scene.
 */
#include "engine/assets/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "tests/engine/assets/test_types.h"

namespace eng::test {
namespace {

// UI and UI2 are compared side by side throughout: whatever is overridden on one must not show on
// the other, and references within each must stay within it.
TEST(SceneLoad, InstancesOverridesAndReferencesAcrossInstances) {
  TestEngine t;
  ASSERT_TRUE(t.engine.scenes().loadSceneNow("Instances"));
  EXPECT_EQ(t.engine.contentErrors(), 0);
  EXPECT_EQ(t.engine.scenes().activeSceneName(), "Instances");

  // The instance's root takes the instance name and position.
  GameObject* ui = t.at("UI");
  ASSERT_NE(ui, nullptr);
  // The position given for the instance lands on the root object of the prefab.
  EXPECT_EQ(ui->transform().localPosition(), Vec3(0, 0, 5));

  // Overrides reach objects inside the instance; other instances keep the prefab's values.
  EXPECT_EQ(t.at<Piece>("UI/Canvas/Caption")->label, "第1关");
  EXPECT_EQ(t.at<Piece>("UI/Canvas/Caption")->hp, 9);
  EXPECT_EQ(t.at<Piece>("UI2/Canvas/Caption")->label, "default");
  // 3 is the value without an override, against 9 in UI, so the override was applied to one
  // instance and not to the shared prefab.
  EXPECT_EQ(t.at<Piece>("UI2/Canvas/Caption")->hp, 3);

  // A prefab's own references point inside each copy.
  auto* c1 = t.at<Controller>("UI");
  auto* c2 = t.at<Controller>("UI2");
  EXPECT_EQ(c1->group.get(), t.at("UI/Canvas/handGroup"));
  // If both instances shared references resolved once for the prefab, one of these two checks
  // would fail.
  EXPECT_EQ(c2->group.get(), t.at("UI2/Canvas/handGroup"));
  EXPECT_EQ(c1->piece.get(), t.at<Piece>("UI/Canvas/Caption"));
  EXPECT_EQ(c2->piece.get(), t.at<Piece>("UI2/Canvas/Caption"));

  // Nested prefab: renamed, overridden, with its own "./Lid" and "/" (its own root).
  GameObject* button = t.at("UI/Canvas/handGroup/Button");
  ASSERT_NE(button, nullptr);
  auto* crate = button->getComponent<Piece>();
  EXPECT_EQ(crate->tool, Tool::SCALE);
  // The same nested object holds a different tool in each outer instance.
  EXPECT_EQ(t.at<Piece>("UI2/Canvas/handGroup/Button")->tool, Tool::ICE);
  EXPECT_EQ(button->tag(), "Tool");
  EXPECT_EQ(button->layer(), 9);
  EXPECT_EQ(crate->hp, 5);
  EXPECT_EQ(crate->buddy.get(), t.at<Piece>("UI/Canvas/handGroup/Button/Lid"));
  // The button and its Lid refer to each other, so neither reference can be resolved until both
  // objects exist.
  EXPECT_EQ(t.at<Piece>("UI/Canvas/handGroup/Button/Lid")->buddy.get(), crate);
  EXPECT_FALSE(t.at("UI/Canvas/handGroup/Button/Lid")->activeSelf());
  EXPECT_TRUE(t.at("UI2/Canvas/handGroup/Button/Lid")->activeSelf());

  // Scene paths given in an override: into the instance and across to another object, the
  // component reference taking a subclass (Hero is a Piece).
  ASSERT_EQ(c1->pieces.size(), 2u);
  EXPECT_EQ(c1->pieces[0].get(), t.at<Piece>("UI/Canvas/Caption"));
  // The path leaves the instance for another object of the scene, and the Hero there is accepted
  // where a Piece is asked for.
  EXPECT_EQ(c1->pieces[1].get(), t.at<Hero>("Other/Hero"));
  EXPECT_TRUE(c2->pieces.empty());

  // From the scene into a nested instance, and relative paths.
  auto* other = t.at<Controller>("Other");
  EXPECT_EQ(other->piece.get(), t.at<Hero>("Other/Hero"));
  // The target lies two prefab levels down, so scene references can only be resolved after nested
  // instances have been built.
  EXPECT_EQ(other->group.get(), t.at("UI/Canvas/handGroup/Button/Lid"));
  auto* hero = t.at<Hero>("Other/Hero");
  EXPECT_EQ(hero->buddy.get(), t.at<Piece>("Other/Sibling"));
  EXPECT_EQ(hero->target.get(), t.at("Other/Hero"));
  EXPECT_EQ(hero->hp, 7);
  EXPECT_DOUBLE_EQ(hero->courage, 2.5);
}

TEST(SceneLoad, BindingsCallTheirMethodWithAndWithoutArgument) {
  TestEngine t;
  ASSERT_TRUE(t.engine.scenes().loadSceneNow("Instances"));
  auto* ui = t.at<Controller>("UI");
  ASSERT_EQ(ui->clicks.size(), 2u);
  EXPECT_EQ(ui->clicks[0].target.get(), t.at("UI"));
  // The fallback "?" turns a missing argument into a failed comparison instead of an access to an
  // empty optional.
  EXPECT_EQ(ui->clicks[0].argument.value_or("?"), "move");
  EXPECT_FALSE(ui->clicks[1].argument.has_value());

  // The two bindings differ in form: the first passes "move" to one method, the second calls
  // another without an argument.
  for (const Binding& b : ui->clicks) EXPECT_TRUE(b.invoke());
  EXPECT_EQ(ui->lastChoice, "move");
  EXPECT_EQ(ui->taps, 1);

  // A binding in the scene targeting an instance root.
  EXPECT_TRUE(t.at<Controller>("Other")->onTap.invoke());
  // The loop above already counted one tap, so this call on the same Controller makes two.
  EXPECT_EQ(ui->taps, 2);

  // Once the target is gone the binding reports it instead of calling.
  LogCapture log;
  // A copy is taken so the binding can be invoked after UI is destroyed; its target reference must
  // notice the loss by itself.
  Binding tapUI = t.at<Controller>("Other")->onTap;
  t.at("UI")->destroy();
  EXPECT_FALSE(tapUI.invoke());
  EXPECT_TRUE(log.contains("binding 'tap': its target object is gone"));
}

// A single object carries most value kinds, so a clean load with the right results covers each
// reader once. Object W leaves fields out, to show the defaults.
TEST(SceneLoad, ValuesOfEveryKind) {
  TestEngine t;
  ASSERT_TRUE(t.engine.scenes().loadSceneNow("Values"));
  EXPECT_EQ(t.engine.contentErrors(), 0);
  GameObject* v = t.at("V");
  EXPECT_EQ(v->tag(), "Thing");
  EXPECT_EQ(v->layer(), 8);
  EXPECT_EQ(v->transform().localPosition(), Vec3(1, 2, 3));
  // Rotations are checked by what they do to an axis, which spares the test from comparing
  // quaternion components; here right must turn into up.
  EXPECT_TRUE(approximately(v->transform().localRotation() * Vec3::right(), Vec3::up()));
  EXPECT_EQ(v->transform().localScale(), Vec3(2, 2, 2));

  auto* c = v->getComponent<Controller>();
  EXPECT_FALSE(c->enabled());
  EXPECT_EQ(c->tools, (std::vector<Tool>{Tool::DRAW, Tool::ICE}));
  EXPECT_EQ(c->mode, Mode::Fast);
  EXPECT_EQ(c->points, (std::vector<Vec3>{{0, 0, 0}, {1, 2, 3}}));
  EXPECT_EQ(c->size, Vec2(3, 4));
  EXPECT_EQ(c->box, Vec4(1, 2, 3, 4));
  EXPECT_TRUE(approximately(c->turn * Vec3::forward(), Vec3::right()));
  EXPECT_FLOAT_EQ(c->tint.r, 1.0f);
  EXPECT_FLOAT_EQ(c->tint.g, 0.0f);
  // The alpha byte 128 is scaled by 255, not 256, giving about 0.502.
  EXPECT_NEAR(c->tint.a, 128 / 255.0f, 1e-6);
  // Nine billion is past the 32-bit limit of 2147483647, so the value must keep 64 bits all the
  // way from the file.
  EXPECT_EQ(c->big, 9000000000LL);
  EXPECT_TRUE(c->flag);
  // Layer names become bits: index 8 gives 256 and index 12 gives 4096, together 4352.
  EXPECT_EQ(c->hits.bits, (1u << 8) | (1u << 12));
  EXPECT_TRUE(c->hits.contains(12));
  EXPECT_FALSE(c->hits.contains(0));
  ASSERT_TRUE(c->spawn);
  EXPECT_EQ(c->spawn.prefab->path(), "Test/Crate");
  ASSERT_TRUE(c->icon);
  EXPECT_EQ(c->icon.path, "Tex/icon");
  EXPECT_NE(c->icon->file.find("Tex/icon.png"), std::string::npos);
  // A reference that points nowhere is allowed; it tests false and adds no content error.
  EXPECT_FALSE(c->piece);
  EXPECT_FALSE(c->group);

  // An abstract base names fields in overrides and takes subclasses in references.
  auto* square = t.at<Square>("T");
  // The field is declared for the abstract base, and the object it finds holds a Square.
  EXPECT_EQ(c->shape.get(), square);
  EXPECT_FLOAT_EQ(square->area(), 48.0f);
  EXPECT_EQ(t.at("T")->transform().localScale(), Vec3(2, 2, 2));

  auto* w = t.at<Controller>("W");
  EXPECT_EQ(w->tint, Color(0, 0.5f, 1, 1));
  EXPECT_EQ(w->mode, Mode::Off);  // unset fields keep the class defaults
  EXPECT_TRUE(w->enabled());
}

TEST(SceneLoad, SceneLoadedComesAfterCreationHooksAndBeforeFirstFrame) {
  TestEngine t;
  int raised = 0;
  // The handler writes into the same log as the lifecycle hooks, so one list shows the order of
  // all of them.
  t.engine.scenes().sceneLoaded.add(&raised, [&](const SceneInfo& s, LoadSceneMode) {
    ++raised;
    hookLog().push_back("loaded " + s.name);
  });
  t.engine.scenes().loadScene("Instances");
  EXPECT_EQ(t.at("UI"), nullptr);  // deferred to the end of the frame
  t.engine.step();
  EXPECT_EQ(raised, 1);
  // Held by reference, so entries added by the second step() are visible through pos() as well.
  auto& log = hookLog();
  // Gives the index of an entry, or the size of the log when it is absent. "Equals the size" below
  // therefore means "has not happened".
  auto pos = [&](const std::string& s) {
    return std::find(log.begin(), log.end(), s) - log.begin();
  };
  // Comes before the order checks because an absent "loaded" entry would sit at the end, and the
  // awake and enable comparisons would then pass without proving anything.
  ASSERT_LT(pos("loaded Instances"), static_cast<long>(log.size()));
  EXPECT_LT(pos("awake Hero"), pos("loaded Instances"));
  EXPECT_LT(pos("enable Hero"), pos("loaded Instances"));
  EXPECT_EQ(pos("start Hero"), static_cast<long>(log.size()));
  // Fields are in place before awake.
  EXPECT_EQ(t.at<Hero>("Other/Hero")->hpAtAwake, 7);
  t.engine.step();
  // Start waits for the first frame after loading. Had it still not run, its position would be the
  // log size and this check alone would pass.
  EXPECT_LT(pos("loaded Instances"), pos("start Hero"));
  // A further frame must not announce the same scene again.
  EXPECT_EQ(raised, 1);
  // The inactive Lid has not woken.
  EXPECT_EQ(t.at<Piece>("UI/Canvas/handGroup/Button/Lid")->hpAtAwake, -1);
}

TEST(SceneLoad, MissingOrUnreadableSceneKeepsTheCurrentOne) {
  TestEngine t;
  ASSERT_TRUE(t.engine.scenes().loadSceneNow("Values"));
  GameObject* v = t.at("V");
  struct Case {
    const char* name;
    const char* logged;
  };
  // "../scenes/Values" would lead to a real file, but names are checked for their form before any
  // file is looked for. The first case has a valid form and fails only because no such scene
  // exists.
  const Case cases[] = {
      {"NoSuchScene", "NoSuchScene"},
      {"../scenes/Values", "not a valid scene name"},
      {"Values/", "not a valid scene name"},
      {"", "not a valid scene name"},
  };
  // A running baseline: each case below raises it by one before comparing, so every refusal must
  // count exactly once.
  int errors = t.engine.contentErrors();
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(t.engine.scenes().loadSceneNow(c.name)) << c.name;
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
    EXPECT_EQ(log.lines(), 1) << log.text();
    EXPECT_EQ(t.engine.contentErrors(), ++errors);
    EXPECT_EQ(t.engine.scenes().activeSceneName(), "Values");
    // The same object must still be living; a reload of the old scene under the same name would
    // not be good enough.
    EXPECT_TRUE(v->alive());
  }
  // The deferred form behaves the same at the end of the frame.
  t.engine.scenes().loadScene("NoSuchScene");
  {
    LogCapture log;
    // The capture covers only this step, so the message found below was logged when the deferred
    // load ran and not when it was requested.
    t.engine.step();
    EXPECT_TRUE(log.contains("NoSuchScene"));
  }
  EXPECT_TRUE(v->alive());
  EXPECT_EQ(t.engine.scenes().activeSceneName(), "Values");
  EXPECT_FALSE(t.engine.scenes().sceneExists("NoSuchScene"));
  EXPECT_TRUE(t.engine.scenes().sceneExists("Instances"));
}

// Shipped scenes hold game components; the game's tests load them. Here: the shipped layer
// table and alias file read cleanly.
TEST(SceneLoad, ShippedTablesReadCleanly) {
  // Building the engine is enough here: the layer table and the aliases are read during
  // construction, so any error is counted before the first check.
  TestEngine t(BEAMHAND_ASSETS);
  EXPECT_EQ(t.engine.contentErrors(), 0);
  EXPECT_TRUE(t.engine.scenes().sceneExists("Splash"));
  EXPECT_EQ(t.engine.resources().layers().index("MONEY"), 8);
  EXPECT_EQ(t.engine.resources().layers().index("UI"), 5);
}

// --- Errors: each is one line naming file, object, field and value; the rest is built. ---

class SceneErrors : public ::testing::Test {
 protected:
  // The folder name combines process id and test name, so tests running in parallel processes do
  // not write into each other's files.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("bh-assets-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that had the same process id would otherwise mix its files
    // with the new ones.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
    // Resources are copied so that a test may overwrite them without changing the fixtures. The
    // scenes folder stays empty, because each test writes its own.
    std::filesystem::copy(fixtureAssets() + "/resources", root_ / "resources",
                          std::filesystem::copy_options::recursive);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void writeScene(const std::string& name, const std::string& text) {
    // The stream is a temporary, so it is closed at the end of this statement and the whole text
    // is on disk before a loader opens it. An existing file of that name is replaced.
    std::ofstream(root_ / "scenes" / (name + ".json")) << text;
  }
  std::filesystem::path root_;
};

// Each row plants one mistake in object A and lists the pieces of text that its single message
// must contain. New field kinds can be covered by adding a row.
TEST_F(SceneErrors, EachErrorNamesFileObjectFieldAndValue) {
  struct Case {
    // Inserted as raw JSON after "components":, so a row may also hold something that is not an
    // array, such as 7.
    const char* components;  // the components of object "A" (or a whole object list)
    std::vector<std::string> want;
  };
  // Ends in a comma because it is placed in front of the other objects. Its Piece serves as a
  // reference and binding target, and as proof that the rest of the scene was built.
  const std::string hasB = R"({"name": "B", "components": [{"type": "Piece"}]},)";
  // The messages point as deep as the mistake: in ["ICE", "FIRE"] the first entry is fine, so the
  // field is given as tools[1]. Paths are followed step by step as well: from A, "./.." reaches
  // the top of the scene and one more ".." leaves the file.
  const Case cases[] = {
      {R"([{"type": "Nope"}])",
       {"object 'A'", "field 'type'", "value \"Nope\"", "unknown component type"}},
      {R"([{"type": "Shape"}])", {"field 'type'", "value \"Shape\"", "an abstract type"}},
      {R"([{"type": "Piece", "hpp": 1}])", {"field 'Piece.hpp'", "value 1", "unknown field"}},
      {R"([{"type": "Piece", "hp": "x"}])",
       {"field 'Piece.hp'", "value \"x\"", "expected an integer"}},
      {R"([{"type": "Piece", "hp": 2.5}])", {"value 2.5", "expected an integer"}},
      {R"([{"type": "Piece", "hp": 3000000000}])", {"value 3000000000", "out of range"}},
      {R"([{"type": "Piece", "speed": true}])", {"field 'Piece.speed'", "expected a number"}},
      {R"([{"type": "Piece", "label": 4}])", {"field 'Piece.label'", "expected a string"}},
      {R"([{"type": "Piece", "tool": "move"}])",
       {"field 'Piece.tool'", "value \"move\"",
        "unknown Tool name; expected one of SCALE, ICE, MOVE, DRAW"}},
      {R"([{"type": "Piece", "tool": 2}])", {"value 2", "expected a Tool name"}},
      {R"([{"type": "Controller", "tools": ["ICE", "FIRE"]}])",
       {"field 'Controller.tools[1]'", "value \"FIRE\"", "unknown Tool name"}},
      {R"([{"type": "Controller", "mode": "Medium"}])",
       {"unknown Mode name; expected one of Off, Slow, Fast"}},
      {R"([{"type": "Controller", "points": [[1, 2]]}])",
       {"field 'Controller.points[0]'", "value [1,2]", "expected [x, y, z]"}},
      {R"([{"type": "Controller", "tint": "#12"}])",
       {"field 'Controller.tint'", "value \"#12\"", "#RRGGBB"}},
      {R"([{"type": "Controller", "hits": ["MONEY", "GOLD"]}])",
       {"field 'Controller.hits'", "no layer is named \"GOLD\""}},
      {R"([{"type": "Controller", "hits": "MONEY"}])", {"expected an array of layer names"}},
      {R"([{"type": "Controller", "flag": 1}])",
       {"field 'Controller.flag'", "expected true or false"}},
      {R"([{"type": "Controller", "pieces": "B"}])",
       {"field 'Controller.pieces'", "expected an array"}},
      {R"([{"type": "Piece", "target": "Nowhere/X"}])",
       {"field 'Piece.target'", "value \"Nowhere/X\"", "no object at 'Nowhere'"}},
      {R"([{"type": "Piece", "target": "./Kid/Y"}])", {"value \"./Kid/Y\"", "no object at 'Kid'"}},
      {R"([{"type": "Piece", "target": "/"}])", {"value \"/\"", "this is a scene"}},
      {R"([{"type": "Piece", "target": "./../.."}])", {"leaves the file"}},
      {R"([{"type": "Piece", "target": 5}])", {"value 5", "expected an object path"}},
      {R"([{"type": "Controller", "piece": "C"}])",
       {"field 'Controller.piece'", "value \"C\"", "object 'C' has no Piece"}},
      {R"([{"type": "Controller", "spawn": "Test/Nope"}])",
       {"field 'Controller.spawn'", "value \"Test/Nope\"", "prefab 'Test/Nope' not found"}},
      {R"([{"type": "Controller", "icon": "Tex/none"}])",
       {"field 'Controller.icon'", "value \"Tex/none\"", "resource 'Tex/none' not found (.png)"}},
      {R"([{"type": "Controller", "onTap": {"target": "B", "method": "nope"}}])",
       {"field 'Controller.onTap'", "\"method\":\"nope\"",
        "no component of 'B' has a method 'nope'"}},
      {R"([{"type": "Controller", "onTap": {"target": "B", "method": "hit", "arg": "x"}}])",
       {"method 'Piece.hit' takes no argument"}},
      {R"([{"type": "Controller", "clicks": [{"target": "A", "method": "choose"}]}])",
       {"field 'Controller.clicks[0]'", "method 'Controller.choose' needs a string \"arg\""}},
      {R"([{"type": "Controller", "onTap": {"method": "tap"}}])",
       {"a binding needs a target path"}},
      {R"([{"type": "Controller", "onTap": {"target": "A", "method": "tap", "when": 1}}])",
       {"unknown key 'when'"}},
      {R"([{"type": "Piece", "enabled": "no"}])",
       {"field 'Piece.enabled'", "expected true or false"}},
      {R"([{"hp": 1}])", {"field 'components[0].type'", "expected a component type name"}},
      {R"(7)", {"field 'components'", "value 7", "expected an array"}},
  };
  for (const Case& c : cases) {
    // Gives the objects B, C and A in that order. C has no components on purpose: the row that
    // refers to it as a Piece must find the object and then fail on the component.
    writeScene("Case", "{\"objects\": [" + hasB + R"({"name": "C"}, {"name": "A", "components": )" +
                           c.components + "}]}");
    // A new engine per row starts the error count at 0, so the expected 1 belongs to this row
    // alone.
    TestEngine t(root_.string());
    LogCapture log;
    // The load succeeds in spite of the mistake, because an error in a field does not reject the
    // scene.
    ASSERT_TRUE(t.engine.scenes().loadSceneNow("Case")) << c.components;
    EXPECT_EQ(t.engine.contentErrors(), 1) << c.components << "\n" << log.text();
    // Together with the count above this shows that one mistake makes one message, with no
    // follow-up errors from the same value.
    EXPECT_EQ(log.lines(), 1) << log.text();
    EXPECT_TRUE(log.contains("scenes/Case.json")) << log.text();
    for (const std::string& w : c.want)
      EXPECT_TRUE(log.contains(w)) << w << "\n in: " << log.text();
    // The rest of the scene is there.
    EXPECT_NE(t.at("A"), nullptr);
    // B stands before the faulty object in the file, and its component must have been created too.
    EXPECT_NE(t.at<Piece>("B"), nullptr);
  }
}

// Covers mistakes in the object entries themselves, in prefab instances and in overrides, where
// the message must name the object inside the instance, such as 'K/Lid'.
TEST_F(SceneErrors, ObjectAndInstanceErrors) {
  struct Case {
    // One or more complete object entries without the enclosing brackets. Each row includes an
    // object "A", which the loop looks for after loading.
    const char* objects;
    std::vector<std::string> want;
  };
  // Override keys are checked in stages: "Ghost.hp" fails because no such type is registered,
  // "Hero.hp" because the type exists but Lid has no Hero, and "Piece.hq" because the component is
  // there but the field is not. With two objects named D, a path to "D" is reported as ambiguous
  // instead of taking the first.
  const Case cases[] = {
      {R"({"name": "A", "postion": [1, 2, 3]})", {"object 'A'", "field 'postion'", "unknown key"}},
      {R"({"name": "A", "layer": "NOPE"})",
       {"field 'layer'", "value \"NOPE\"", "no layer has that name"}},
      {R"({"name": "A", "rotation": [0, 90]})",
       {"field 'rotation'", "value [0,90]", "Euler degrees"}},
      {R"({"name": "A", "active": "yes"})", {"field 'active'", "expected true or false"}},
      {R"({"name": "A"}, 5)", {"field 'objects[1]'", "value 5", "expected an object"}},
      {R"({"name": "A"}, {"name": "D"}, {"name": "D"}, {"name": "E", "components": [{"type": "Piece", "target": "D"}]})",
       {"object 'E'", "value \"D\"", "ambiguous: 2 objects at 'D'"}},
      {R"({"name": "A"}, {"prefab": "Test/Nope", "name": "X"})",
       {"object 'X'", "field 'prefab'", "value \"Test/Nope\"", "prefab 'Test/Nope' not found"}},
      {R"({"name": "A"}, {"prefab": "Test/Loop", "name": "L"})",
       {"Test/Loop.json (instance 'L'", "object 'Loop/Inner'", "value \"Test/Loop\"",
        "a prefab cannot contain itself"}},
      {R"({"name": "A"}, {"prefab": "Test/Crate", "name": "K", "overrides": {"Nope/Y": {"active": false}}})",
       {"object 'K'", "field 'overrides'", "value \"Nope/Y\"", "no object at 'Nope'"}},
      {R"({"name": "A"}, {"prefab": "Test/Crate", "name": "K", "overrides": {"Lid": {"Piece.hq": 1}}})",
       {"object 'K/Lid'", "field 'Piece.hq'", "value 1", "unknown field"}},
      {R"({"name": "A"}, {"prefab": "Test/Crate", "name": "K", "overrides": {"Lid": {"Hero.hp": 1}}})",
       {"object 'K/Lid'", "field 'Hero.hp'", "the object has no Hero"}},
      {R"({"name": "A"}, {"prefab": "Test/Crate", "name": "K", "overrides": {"Lid": {"Ghost.hp": 1}}})",
       {"field 'Ghost.hp'", "unknown component type 'Ghost'"}},
      {R"({"name": "A"}, {"prefab": "Test/Crate", "name": "K", "overrides": {"Lid": {"tga": "x"}}})",
       {"object 'K/Lid'", "field 'tga'", "not an object key or Type.field"}},
      {R"({"name": "A"}, {"prefab": "Test/Crate", "name": "K", "children": []})",
       {"object 'K'", "field 'children'", "unknown key"}},
  };
  for (const Case& c : cases) {
    // The first literal is made a std::string because two plain character pointers cannot be
    // joined with +.
    writeScene("Case", std::string("{\"objects\": [") + c.objects + "]}");
    TestEngine t(root_.string());
    LogCapture log;
    ASSERT_TRUE(t.engine.scenes().loadSceneNow("Case")) << c.objects;
    EXPECT_EQ(t.engine.contentErrors(), 1) << c.objects << "\n" << log.text();
    EXPECT_EQ(log.lines(), 1) << log.text();
    for (const std::string& w : c.want)
      EXPECT_TRUE(log.contains(w)) << w << "\n in: " << log.text();
    EXPECT_NE(t.at("A"), nullptr);
  }
}

// Unlike the errors above, these stop the load completely, so the scene loaded just before must
// stay active and intact.
TEST_F(SceneErrors, BrokenFilesAreNotLoaded) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {R"({"objects": [)", "not valid JSON"},
      {R"([1, 2])", "a scene is {\"objects\": [...]}"},
      {R"({"things": []})", "a scene is {\"objects\": [...]}"},
  };
  // Each once crashed or exhausted the loader: a stack overflow, then a scene of hundreds of
  // megabytes (sparse here, so the test writes nothing).
  const std::string deep = R"({"objects": [{"name": "A", "components": )" +
                           std::string(100000, '[') + std::string(100000, ']') + "}]}";
  // The first row keeps a pointer into deep, so that string has to live until the loop is done.
  // The empty text of the second row is a marker for the loop, which enlarges the file instead of
  // writing content.
  const Case hostile[] = {{deep.c_str(), "nested deeper than 64 levels"},
                          {"", "larger than the limit of 16777216 bytes"}};
  writeScene("Good", R"({"objects": [{"name": "Keep"}]})");
  // Both tables are joined so that malformed and oversized input pass through the same checks.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(hostile), std::end(hostile));
  for (const Case& c : all) {
    writeScene("Broken", c.text);
    // 300 << 20 is 314572800 bytes, far above the limit of 16777216 (16 << 20), so the size has to
    // be rejected before the content matters.
    if (c.text[0] == '\0') std::filesystem::resize_file(root_ / "scenes/Broken.json", 300 << 20);
    TestEngine t(root_.string());
    // Loaded first so that there is a scene to fall back on, and before the capture starts so that
    // its messages stay out of the log.
    ASSERT_TRUE(t.engine.scenes().loadSceneNow("Good"));
    LogCapture log;
    EXPECT_FALSE(t.engine.scenes().loadSceneNow("Broken"));
    EXPECT_TRUE(log.contains("scene 'Broken'")) << log.text();
    EXPECT_TRUE(log.contains("scenes/Broken.json")) << log.text();
    EXPECT_TRUE(log.contains(c.want)) << log.text();
    // Only the broken file counts, since Good loaded without errors in the same engine.
    EXPECT_EQ(t.engine.contentErrors(), 1);
    EXPECT_EQ(t.engine.scenes().activeSceneName(), "Good");
    EXPECT_NE(t.at("Keep"), nullptr);
  }
}

TEST_F(SceneErrors, BadLayerAndAliasTablesAreContentErrors) {
  // Both tables are overwritten before the engine is created, because it reads them while starting
  // up.
  std::ofstream(root_ / "resources/Physics/Layers.json") << R"({"layers": {"Default": 40}})";
  std::ofstream(root_ / "resources/aliases.json") << R"({"A/B": 3, "../x": "A/B"})";
  // The capture must exist before the engine, or the messages logged during construction would be
  // missed.
  LogCapture log;
  TestEngine t(root_.string());
  // Three separate errors: the layer index 40, the alias whose target is the number 3, and the
  // alias name that climbs out with "../". One bad alias does not end the reading of the others.
  EXPECT_EQ(t.engine.contentErrors(), 3) << log.text();
  EXPECT_TRUE(log.contains("Layers.json: layer 'Default': value 40: expected an index 0..31"));
  EXPECT_TRUE(log.contains("aliases.json: alias 'A/B': value 3"));
  EXPECT_TRUE(log.contains("alias '../x'"));
  // The built-in table stays.
  EXPECT_EQ(t.engine.resources().layers().index("UI"), 5);
}

}  // namespace
}  // namespace eng::test
