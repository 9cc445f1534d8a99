/*
 * Exercises the table that links a component's name and C++ class to its described fields and
 * methods, and the operations built on it: create, clone, copy fields and call a method by name.
 * Most tests use the registry already filled by TestEngine; the one on rejected registrations
 * starts from an empty registry, so that it controls what is added first. Failures come back as
 * null or false, and those that explain themselves do so in the log.
 */
#include "engine/assets/component_registry.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/assets/test_types.h"

namespace eng::test {
namespace {

TEST(Registry, DescriptionsIncludeBaseClassFieldsAndMethods) {
  TestEngine t;
  const ComponentRegistry& reg = t.engine.registry();
  const TypeInfo* hero = reg.find("Hero");
  ASSERT_NE(hero, nullptr);
  // Lookup by name and lookup by class lead to the same TypeInfo object, so pointers to it can be
  // compared.
  EXPECT_EQ(hero, reg.find<Hero>());
  std::vector<std::string> names;
  for (const auto& f : hero->fields()) names.push_back(f.name);
  // Order matters: the fields of the base class come first, then the one Hero adds.
  EXPECT_EQ(names, (std::vector<std::string>{"hp", "speed", "label", "tool", "buddy", "target",
                                             "courage"}));
  EXPECT_TRUE(hero->hasMethod("hit"));
  EXPECT_EQ(hero->field("tool")->type->name(), "Tool");
  EXPECT_EQ(hero->field("buddy")->type->name(), "Ref<Piece>");
  EXPECT_EQ(reg.find("Controller")->field("tools")->type->name(), "array of Tool");
  EXPECT_EQ(reg.find("Nope"), nullptr);
  EXPECT_EQ(reg.find<Unlisted>(), nullptr);
}

// Pairs a field under the reserved name "type", the key that names a component's class in scene
// files, with an ordinary one, to show that only the reserved field is dropped.
struct Twice : Component {
  int type = 0;
  int ok = 0;
  static void describe(Fields<Twice>& f) { f.field("type", &Twice::type).field("ok", &Twice::ok); }
};

TEST(Registry, RejectsDuplicatesAndReservedFieldNames) {
  ComponentRegistry reg;
  LogCapture log;
  reg.add<Piece>("Piece");
  // The first registration wins in both clashes: this line repeats a class under a new name, the
  // next repeats a name for a new class.
  reg.add<Piece>("Piece2");
  reg.add<Hero>("Piece");
  EXPECT_TRUE(log.contains("registered as 'Piece' and again as 'Piece2'"));
  EXPECT_TRUE(log.contains("component type 'Piece' registered twice"));
  EXPECT_EQ(reg.find("Piece2"), nullptr);
  EXPECT_EQ(reg.find<Hero>(), nullptr);
  const TypeInfo& tw = reg.add<Twice>("Twice");
  EXPECT_TRUE(log.contains("component type 'Twice': a field cannot be named 'type'"));
  EXPECT_EQ(tw.field("type"), nullptr);
  EXPECT_NE(tw.field("ok"), nullptr);
}

TEST(Registry, CreateCloneAndTypeNames) {
  TestEngine t;
  const ComponentRegistry& reg = t.engine.registry();
  GameObject* a = t.engine.createObject("A");
  Component* c = reg.create("Hero", *a);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->typeName(), "Hero");
  EXPECT_NE(a->getComponent<Hero>(), nullptr);
  EXPECT_EQ(reg.create("Nope", *a), nullptr);

  auto* h = static_cast<Hero*>(c);
  h->hp = 11;
  h->courage = 3;
  h->tool = Tool::DRAW;
  h->target = a;
  // The enabled state is not among the described fields, yet clone() has to carry it over too.
  h->setEnabled(false);
  GameObject* b = t.engine.createObject("B");
  auto* copy = static_cast<Hero*>(reg.clone(*h, *b));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->hp, 11);
  EXPECT_DOUBLE_EQ(copy->courage, 3);
  EXPECT_EQ(copy->tool, Tool::DRAW);
  // clone() keeps references as they are, even one to the source's own object; redirecting them
  // into a copy is left to instantiate().
  EXPECT_EQ(copy->target.get(), a);
  EXPECT_FALSE(copy->enabled());
  EXPECT_EQ(reg.typeOf(*copy), reg.find("Hero"));
  EXPECT_EQ(reg.displayName(typeid(Unlisted)), "Unlisted");
  EXPECT_EQ(reg.displayName(typeid(Hero)), "Hero");

  // Components of different classes do not copy onto each other.
  EXPECT_FALSE(reg.copyFields(*h, *a->addComponent<Piece>()));
}

TEST(Registry, CallMethodByNameOnTheFirstComponentThatHasIt) {
  TestEngine t;
  const ComponentRegistry& reg = t.engine.registry();
  GameObject* a = t.engine.createObject("A");
  auto* p = a->addComponent<Piece>();
  auto* c1 = a->addComponent<Controller>();
  // A second Controller makes the choice of receiver visible: the call must stop at the first one.
  auto* c2 = a->addComponent<Controller>();

  EXPECT_TRUE(reg.callMethod(*a, "hit"));
  EXPECT_EQ(p->hp, 2);
  EXPECT_TRUE(reg.callMethod(*a, "choose", "ICE"));
  EXPECT_EQ(c1->lastChoice, "ICE");
  EXPECT_EQ(c2->lastChoice, "");

  struct Case {
    const char* method;
    const char* arg;
    const char* logged;
  };
  // A null arg selects the overload without an argument, so the table covers both a missing and a
  // surplus argument.
  const Case bad[] = {
      {"nope", nullptr, "no component has a method 'nope'"},
      {"choose", nullptr, "method 'Controller.choose' needs a string argument"},
      {"tap", "x", "method 'Controller.tap' takes no argument"},
  };
  for (const Case& b : bad) {
    LogCapture log;
    bool ok = b.arg ? reg.callMethod(*a, b.method, b.arg) : reg.callMethod(*a, b.method);
    EXPECT_FALSE(ok) << b.method;
    EXPECT_TRUE(log.contains(b.logged)) << log.text();
  }
  // The mismatch is found before the method runs, so the refused "tap" left no trace.
  EXPECT_EQ(c1->taps, 0);

  // Bindings made in code go the same way.
  Binding bind{a, "tap", std::nullopt};
  EXPECT_TRUE(bind.invoke());
  EXPECT_EQ(c1->taps, 1);
  Binding withArg{a, "choose", "DRAW"};
  EXPECT_TRUE(withArg.invoke());
  EXPECT_EQ(c1->lastChoice, "DRAW");
}

TEST(Registry, EnumHelpers) {
  Tool tool = Tool::MOVE;
  EXPECT_TRUE(enumFromName<Tool>(kToolNames, "ICE", tool));
  EXPECT_EQ(tool, Tool::ICE);
  // A failed lookup returns false and leaves the output as it was, so the earlier ICE remains.
  EXPECT_FALSE(enumFromName<Tool>(kToolNames, "ice", tool));
  EXPECT_EQ(tool, Tool::ICE);
  EXPECT_STREQ(enumName<Tool>(kToolNames, Tool::DRAW), "DRAW");
  // A value outside the table has no name, so callers must expect null.
  EXPECT_EQ(enumName<Tool>(kToolNames, static_cast<Tool>(77)), nullptr);
}

}  // namespace
}  // namespace eng::test
