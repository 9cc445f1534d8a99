// UI built from prefab data: registered types, fields by name, and click and touch bindings
// by method name (tests/fixtures/ui/resources/UI/ToolBar.json).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_helpers.h"

using namespace eng;
using uitest::UiWorld;

namespace {

class ToolBarProbe : public Component {
 public:
  std::vector<std::string> calls;
  void changeHand(const std::string& tool) { calls.push_back("changeHand:" + tool); }
  void close() { calls.push_back("close"); }
  void touchDown() { calls.push_back("down"); }
  void touchDrag() { calls.push_back("drag"); }
  void touchUp() { calls.push_back("up"); }
  static void describe(Fields<ToolBarProbe>& f) {
    f.method("changeHand", &ToolBarProbe::changeHand)
        .method("close", &ToolBarProbe::close)
        .method("touchDown", &ToolBarProbe::touchDown)
        .method("touchDrag", &ToolBarProbe::touchDrag)
        .method("touchUp", &ToolBarProbe::touchUp);
  }
};

struct DataUi {
  UiWorld w;
  GameObject* root = nullptr;
  ToolBarProbe* probe = nullptr;
  DataUi() {
    registerEngineComponents(w.engine.registry());
    w.engine.registry().add<ToolBarProbe>("ToolBarProbe");
    w.engine.resources().setRoot(std::string(BEAMHAND_TEST_FIXTURES) + "/ui");
    root = instantiatePrefab(w.engine, "UI/ToolBar");
    if (root) probe = root->getComponent<ToolBarProbe>();
    w.frame();
  }
};

TEST(UiData, ButtonClicksCallBoundMethodsWithTheirArgument) {
  DataUi d;
  ASSERT_NE(d.probe, nullptr);
  EXPECT_EQ(d.w.engine.contentErrors(), 0);
  // The tool bar is 200 units high, 40 above the bottom; buttons sit on its middle line.
  d.w.tap({200, 140});
  EXPECT_EQ(d.probe->calls, (std::vector<std::string>{"changeHand:MOVE"}));
  d.w.tap({540, 140});  // "Scale" is not interactable in the data: nothing at all
  EXPECT_EQ(d.probe->calls.size(), 1u);
  d.w.tap({880, 140});  // two bindings, in order; an empty argument is still an argument
  EXPECT_EQ(d.probe->calls, (std::vector<std::string>{"changeHand:MOVE", "close", "changeHand:"}));

  // The label is a raycast target too; its click climbs to the button.
  d.probe->calls.clear();
  auto* label = d.root->transform().find("Tools/Move/Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(d.w.events->raycast(d.w.engine, {200, 140}), &label->gameObject());
  // A listener added from code runs after the data's bindings.
  Button* move = label->parent()->gameObject().getComponent<Button>();
  move->onClick.add(d.probe, [&] { d.probe->calls.push_back("code"); });
  d.w.tap({200, 140});
  EXPECT_EQ(d.probe->calls, (std::vector<std::string>{"changeHand:MOVE", "code"}));
}

TEST(UiData, TouchSurfaceCallsItsBindingsForPressDragAndRelease) {
  DataUi d;
  ASSERT_NE(d.probe, nullptr);
  d.w.events->queuePress({540, 1000});
  d.w.frame();
  d.w.events->queueMove({560, 1010});
  d.w.events->queueMove({580, 1020});
  d.w.frame();
  d.w.events->queueRelease({580, 1020});
  d.w.frame();
  EXPECT_EQ(d.probe->calls, (std::vector<std::string>{"down", "drag", "up"}));
}

TEST(UiData, FieldsFromDataAreHeldToTheirRules) {
  DataUi d;
  ASSERT_NE(d.root, nullptr);
  auto* field = d.root->transform().find("Name")->gameObject().getComponent<InputField>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->characterLimit(), 4);
  EXPECT_EQ(field->text(), "超过四个");  // the data's text is cut to the limit
  auto* label = d.root->transform().find("Tools/Move/Label")->gameObject().getComponent<Text>();
  EXPECT_EQ(label->text(), "移动");
  EXPECT_EQ(label->alignment(), TextAnchor::MiddleCenter);
  EXPECT_EQ(label->fontSize(), 56);
  // A copy of the live UI works the same: the copy's button calls the copy's probe.
  GameObject* copy = instantiate(d.w.engine, *d.root);
  ASSERT_NE(copy, nullptr);
  d.root->setActive(false);
  d.w.frame();
  d.w.tap({200, 140});
  EXPECT_TRUE(d.probe->calls.empty());
  EXPECT_EQ(copy->getComponent<ToolBarProbe>()->calls,
            (std::vector<std::string>{"changeHand:MOVE"}));
}

}  // namespace
