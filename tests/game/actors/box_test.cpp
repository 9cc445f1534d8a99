/*
 * Runs the hero and door prefabs of the box scenes through their two endings, a collapse and a
 * win. Die hands the body from the animator to physics and reports a fail, while onWin shows the
 * door's effect and reports a win; either one loads another scene three seconds later. The last
 * test reaches the same endings through the callbacks of BoxModeAnim. Outcomes are read from the
 * engine's run report, which keeps its value until a test resets it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/box_mode_anim.h"
#include "game/actors/door_box.h"
#include "game/actors/man_box.h"
#include "game/data/pref_manager.h"
#include "tests/game/actors/actor_fixture.h"

namespace game::test {
namespace {

class BoxTest : public ActorTest {
 protected:
  ManBox* boxHero(eng::Vec3 at) {
    eng::GameObject* go = place("Box/ManBox", at);
    return go ? go->getComponent<ManBox>() : nullptr;
  }
  // Looks at direct children only and keeps their order; children without a Rigidbody are left
  // out.
  static std::vector<eng::Rigidbody*> limbs(ManBox* m) {
    std::vector<eng::Rigidbody*> out;
    for (eng::Transform* c : m->transform().children())
      if (auto* rb = c->gameObject().getComponent<eng::Rigidbody>()) out.push_back(rb);
    return out;
  }
};

TEST_F(BoxTest, TheHeroStaysLimpUntilHeCollapsesThenFallsAsOneRagdoll) {
  floor();
  ManBox* man = boxHero({0, 2, 0});
  ASSERT_NE(man, nullptr);
  std::vector<eng::Rigidbody*> parts = limbs(man);
  ASSERT_EQ(parts.size(), 7u);
  for (eng::Rigidbody* rb : parts) {
    EXPECT_FALSE(rb->useGravity());
    EXPECT_FALSE(rb->getComponent<eng::Collider>()->enabled());
  }
  // Half a second is long enough for a body under gravity to drop visibly, so an unmoved head
  // shows that the clip still holds him.
  frames(30);
  eng::Vec3 head = man->transform().find("Head")->position();
  EXPECT_NEAR(head.y, 3.52f, 1e-2f) << "held where the clip puts him";

  // The animator has to be off once he collapses, or the clip would keep writing poses over the
  // falling bodies.
  man->Die();
  EXPECT_FALSE(man->animator->enabled());
  for (eng::Rigidbody* rb : parts) {
    EXPECT_TRUE(rb->useGravity());
    EXPECT_TRUE(rb->getComponent<eng::Collider>()->enabled());
  }
  EXPECT_EQ(engine.runReport().outcome, "fail");
  frames(120);
  eng::Vec3 fallen = man->transform().find("Head")->position();
  EXPECT_LT(fallen.y, head.y - 1.5f) << "down on the floor";
  EXPECT_LT(man->transform().find("Pelvis")->position().y, 0.5f);
  // Held together by the joints: the head lies next to the chest.
  EXPECT_LT(eng::distance(fallen, man->transform().find("Chest")->position()), 0.6f);
}

TEST_F(BoxTest, CollapseAndWinEachLoadTheOtherBoxSceneThreeSecondsLater) {
  struct Case {
    bool win;
    const char* next;
  };
  for (Case c : {Case{true, "ForVideoBox"}, Case{false, "ForVideoBox1"}}) {
    SCOPED_TRACE(c.next);
    // On the second pass this is "ForVideoBox", the scene the win case has just loaded.
    const std::string before = engine.scenes().activeSceneName();
    ManBox* man = boxHero({0, 0, 0});
    DoorBox* door = place("Box/DoorBox", {2, 0, 0})->getComponent<DoorBox>();
    frames(1);
    if (c.win) {
      man->onWin();
      EXPECT_TRUE(door->Effect->activeSelf());
      EXPECT_EQ(engine.runReport().outcome, "win");
    } else {
      man->Die();
    }
    // Three seconds are 180 frames, so one frame short of that the old scene must still be active.
    frames(179);
    EXPECT_EQ(engine.scenes().activeSceneName(), before);
    // Straight away without a cover; through its animation once a box scene has made one.
    for (int i = 0; i < 120 && engine.scenes().activeSceneName() != c.next; ++i) frames(1);
    EXPECT_EQ(engine.scenes().activeSceneName(), c.next);
    // Both cases share one engine; without this the win would still be in the report when the
    // collapse case starts.
    engine.runReport() = {};
  }
}

TEST_F(BoxTest, TheClipObjectStoresTheScaleUnlockAndItsEventsReachTheHero) {
  EXPECT_FALSE(PrefManager::isHandScaleUnlocked());
  eng::GameObject* director = engine.createObject("Director");
  ManBox* man = boxHero({0, 0, 0});
  auto* anim = director->addComponent<BoxModeAnim>();
  // No frame has run since the component was added, so adding it is enough to store the unlock.
  EXPECT_TRUE(PrefManager::isHandScaleUnlocked());
  anim->onAnimFinish();  // no hero set: nothing happens
  EXPECT_EQ(engine.runReport().outcome, "none");
  anim->onAnimFinish2();  // finds the scene's hero itself
  EXPECT_EQ(engine.runReport().outcome, "win");
  anim->manBox.reset(man);
  anim->onAnimFinish();
  // Gravity on a limb is the sign of the collapse, so with a hero set this callback makes him
  // fall.
  EXPECT_TRUE(limbs(man)[0]->useGravity());
}

}  // namespace
}  // namespace game::test
