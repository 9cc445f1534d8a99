/*
 * Builds objects through instantiate() and instantiatePrefab() and inspects the result: field
 * values, place in the tree, where references point and which lifecycle hooks have run. Prefab
 * sources are read from the fixture assets, while live sources are altered first, so that a copy
 * of current state differs from a second reading of the file. Each test owns a TestEngine, so its
 * objects and its content error count start fresh. Awake belongs to the instantiate call and start
 * to the next step(), and several checks depend on that order. Refused input gives a null result
 * plus a log line, which LogCapture picks up.
 */
#include "engine/assets/instantiate.h"

#include <gtest/gtest.h>

#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "tests/engine/assets/test_types.h"

namespace eng::test {
namespace {

TEST(Instantiate, PrefabWakesInsideTheCallWithItsFieldsSet) {
  TestEngine t;
  PrefabRef crate = loadPrefab(t.engine, "Test/Crate");
  ASSERT_TRUE(crate);
  // No pose is passed here, so the position stored in the prefab must survive; the second call
  // below supplies its own.
  GameObject* a = instantiate(t.engine, crate);
  ASSERT_NE(a, nullptr);
  auto* p = a->getComponent<Piece>();
  EXPECT_EQ(p->hpAtAwake, 5);  // fields were in place when awake ran, inside the call
  EXPECT_TRUE(p->awakened());
  EXPECT_FALSE(p->started());
  EXPECT_EQ(a->tag(), "Box");
  EXPECT_EQ(a->layer(), 9);
  EXPECT_EQ(a->transform().localPosition(), Vec3(1, 2, 0));  // the prefab's own pose
  EXPECT_EQ(p->buddy.get(), a->transform().find("Lid")->gameObject().getComponent<Piece>());

  // The caller sets fields before start.
  p->label = "set by caller";
  // Hooks that ran during instantiate are dropped, so front() below is the first hook of the step
  // itself.
  hookLog().clear();
  t.engine.step();
  EXPECT_EQ(hookLog().front(), "start Crate");
  EXPECT_EQ(p->label, "set by caller");

  // Every copy is built anew: its references point into itself.
  GameObject* b = instantiate(t.engine, crate, Vec3(7, 0, 0), Quat::euler(0, 0, 90), a);
  // The position passed to the call is a world position: parent a stands at (1, 2, 0), yet
  // position() must come out as (7, 0, 0), not shifted by the parent.
  EXPECT_EQ(b->transform().parent(), &a->transform());
  EXPECT_TRUE(approximately(b->transform().position(), Vec3(7, 0, 0)));
  // A turn of 90 degrees about z takes right to up. The comparison is approximate because the
  // rotation goes through floating-point trigonometry.
  EXPECT_TRUE(approximately(b->transform().rotation() * Vec3::right(), Vec3::up()));
  EXPECT_EQ(b->getComponent<Piece>()->buddy.get(),
            b->transform().find("Lid")->gameObject().getComponent<Piece>());
  // Bad content is counted while the rest is still built, so a non-null object alone would not
  // show that the prefab was read without errors.
  EXPECT_EQ(t.engine.contentErrors(), 0);
}

TEST(Instantiate, PrefabFieldsAndAliases) {
  TestEngine t;
  GameObject* s = instantiatePrefab(t.engine, "Test/Spawner");
  ASSERT_NE(s, nullptr);
  auto* c = s->getComponent<Controller>();
  GameObject* body = &s->transform().find("Body")->gameObject();
  EXPECT_EQ(c->piece.get(), body->getComponent<Hero>());
  EXPECT_EQ(body->getComponent<Hero>()->target.get(), s);
  ASSERT_TRUE(c->icon);
  EXPECT_TRUE(c->spawn);
  EXPECT_TRUE(c->onTap.invoke());
  EXPECT_EQ(body->getComponent<Hero>()->hp, 3);  // hit() is Piece's, found through Hero

  // A prefab field instantiates; the same file is parsed once.
  GameObject* spawned = instantiate(t.engine, c->spawn);
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->name(), "Crate");
  // Equality here means the same parsed prefab object, not merely equal content.
  EXPECT_EQ(t.engine.resources().loadPrefab("Test/Crate"), c->spawn.prefab);

  // "Hand/HandMove" reaches "Hand/HandMOVE" through the alias table.
  GameObject* move = instantiatePrefab(t.engine, "Hand/HandMove");
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->getComponent<Piece>()->label, "move tool");
  EXPECT_EQ(t.engine.resources().loadPrefab("Hand/HandMove"),
            t.engine.resources().loadPrefab("Hand/HandMOVE"));

  LogCapture log;
  // This spelling matches neither the alias nor the file name, since only the letter case differs.
  EXPECT_EQ(instantiatePrefab(t.engine, "Hand/Handmove"), nullptr);  // case-sensitive
  EXPECT_TRUE(log.contains("prefab 'Hand/Handmove' not found"));
  // A default-constructed reference is a valid argument: it yields null and a message of its own,
  // distinct from a path that was not found.
  EXPECT_EQ(instantiate(t.engine, PrefabRef{}), nullptr);
  EXPECT_TRUE(log.contains("empty prefab reference"));
}

TEST(Instantiate, LiveCopyTakesCurrentStateAndRemapsInnerReferences) {
  TestEngine t;
  ASSERT_TRUE(t.engine.scenes().loadSceneNow("Instances"));
  GameObject* ui = t.at("UI");
  auto* ctl = ui->getComponent<Controller>();
  // Change the live state so a copy of the file's values would differ.
  t.at<Piece>("UI/Canvas/Caption")->hp = 42;
  ctl->flag = true;
  t.at("UI/Canvas")->setLayer(5);
  t.at("UI/Canvas/handGroup/Button")->transform().setLocalPosition({9, 9, 9});
  ctl->setEnabled(false);
  // This object lies outside the UI subtree, so a reference to it has no counterpart in the copy
  // and must stay as it is.
  GameObject* outside = t.at("Other/Hero");
  // Taken before copying, so the check on the source at the end compares against a pointer the
  // copy could not have influenced.
  Piece* sourceCaption = t.at<Piece>("UI/Canvas/Caption");

  GameObject* copy = instantiate(t.engine, *ui);
  ASSERT_NE(copy, nullptr);
  auto* cc = copy->getComponent<Controller>();
  // Without this, a call that returned the source itself would satisfy most of the value checks
  // below.
  ASSERT_NE(cc, ctl);
  EXPECT_EQ(copy->name(), "UI");
  EXPECT_EQ(copy->transform().localPosition(), Vec3(0, 0, 5));
  Transform* caption = copy->transform().find("Canvas/Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->gameObject().getComponent<Piece>()->hp, 42);
  // The scene file gives this caption hp 9 and the test raised it to 42. Seeing 42 in awake shows
  // that live values are copied before the hook runs.
  EXPECT_EQ(caption->gameObject().getComponent<Piece>()->hpAtAwake, 42);
  EXPECT_EQ(caption->gameObject().getComponent<Piece>()->label, "第1关");
  EXPECT_TRUE(cc->flag);
  EXPECT_FALSE(cc->enabled());
  EXPECT_EQ(copy->transform().find("Canvas")->gameObject().layer(), 5);
  EXPECT_EQ(copy->transform().find("Canvas/handGroup/Button")->localPosition(), Vec3(9, 9, 9));
  EXPECT_FALSE(copy->transform().find("Canvas/handGroup/Button/Lid")->gameObject().activeSelf());
  EXPECT_EQ(copy->transform().find("Canvas/handGroup/Button")->gameObject().tag(), "Tool");

  // References into the source subtree now point into the copy...
  EXPECT_EQ(cc->piece.get(), caption->gameObject().getComponent<Piece>());
  EXPECT_EQ(cc->group.get(), &copy->transform().find("Canvas/handGroup")->gameObject());
  ASSERT_EQ(cc->pieces.size(), 2u);
  EXPECT_EQ(cc->pieces[0].get(), caption->gameObject().getComponent<Piece>());
  // Binding targets are remapped like plain references, even though they sit inside elements of a
  // vector.
  EXPECT_EQ(cc->clicks[0].target.get(), copy);
  Transform* button = copy->transform().find("Canvas/handGroup/Button");
  EXPECT_EQ(button->gameObject().getComponent<Piece>()->buddy.get(),
            button->find("Lid")->gameObject().getComponent<Piece>());
  // ...and references to anything else are kept.
  EXPECT_EQ(cc->pieces[1].get(), outside->getComponent<Hero>());
  // The source is untouched.
  EXPECT_EQ(ctl->piece.get(), sourceCaption);
  EXPECT_EQ(ctl->clicks[0].target.get(), ui);

  // Bindings of the copy call the copy.
  EXPECT_TRUE(cc->clicks[1].invoke());
  // A binding still aimed at the source would leave 0 here and put the tap on ctl instead.
  EXPECT_EQ(cc->taps, 1);
  EXPECT_EQ(ctl->taps, 0);
}

TEST(Instantiate, ComponentTemplateInactiveTemplateAndUnregisteredComponents) {
  TestEngine t;
  GameObject* templ = t.engine.createObject("Templ");
  auto* hero = templ->addComponent<Hero>();
  hero->courage = 9;
  templ->addComponent<Unlisted>();
  GameObject* kid = t.engine.createObject("Kid", templ);
  // This reference points upward, from a child to the template's root, so remapping has to cover
  // the root as well as its descendants.
  kid->addComponent<Piece>()->target = templ;
  templ->setActive(false);
  GameObject* parent = t.engine.createObject("Parent");
  parent->transform().setPosition({10, 0, 0});

  LogCapture log;
  // Passing a component copies its whole object, children included, and returns the matching
  // component of the copy.
  Hero* copy = instantiate(t.engine, *hero, parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, hero);
  EXPECT_DOUBLE_EQ(copy->courage, 9);
  EXPECT_EQ(copy->typeName(), "Hero");
  EXPECT_EQ(copy->gameObject().transform().parent(), &parent->transform());
  // The template keeps its local pose under the new parent: local 0 plus the parent's 10 gives
  // world x = 10.
  EXPECT_TRUE(approximately(copy->transform().position(), Vec3(10, 0, 0)));
  EXPECT_EQ(copy->gameObject().getComponent<Unlisted>(), nullptr);
  EXPECT_TRUE(log.contains("component of unregistered class Unlisted not copied"));
  // An inactive template makes an inactive copy, which wakes when first shown.
  EXPECT_FALSE(copy->gameObject().activeSelf());
  EXPECT_FALSE(copy->awakened());
  copy->gameObject().setActive(true);
  // Activation wakes the copy inside setActive(); no step() is needed.
  EXPECT_TRUE(copy->awakened());
  Piece* kidCopy = copy->gameObject().transform().find("Kid")->gameObject().getComponent<Piece>();
  EXPECT_EQ(kidCopy->target.get(), &copy->gameObject());

  // A destroyed template is refused.
  templ->destroy();
  // Emptied so that the search for "destroyed" can only match a message from the call that
  // follows.
  log.clear();
  // No step() runs after destroy(), so the refusal must come from the destroyed state itself and
  // not from end-of-frame cleanup.
  EXPECT_EQ(instantiate(t.engine, *templ), nullptr);
  EXPECT_TRUE(log.contains("destroyed"));
}

TEST(Instantiate, ErrorsInsideAPrefabAreReportedAndTheRestIsBuilt) {
  TestEngine t;
  LogCapture log;
  GameObject* loop = instantiatePrefab(t.engine, "Test/Loop");
  ASSERT_NE(loop, nullptr);
  // One error in total: the nested use of the prefab is stopped at its first occurrence instead of
  // being reported again at each deeper level.
  EXPECT_EQ(t.engine.contentErrors(), 1);
  EXPECT_TRUE(log.contains("Test/Loop.json: object 'Loop/Inner'")) << log.text();
  EXPECT_TRUE(log.contains("a prefab cannot contain itself"));
  // The offending inner instance is left out and its parent is kept.
  EXPECT_EQ(loop->transform().childCount(), 0);
}

}  // namespace
}  // namespace eng::test
