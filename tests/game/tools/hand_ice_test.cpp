#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/actors/lock.h"
#include "game/actors/spring.h"
#include "game/tools/hand_deal_ice.h"
#include "game/tools/hand_ice.h"
#include "tests/game/tools/tool_fixture.h"

namespace game::test {
namespace {

using eng::Vec3;

// Counts the tool's calls; keeps its collider, so every event's ray reaches it again.
class IceCounter : public HandDealIce {
 public:
  void toIce() override { ++calls; }
  int calls = 0;
};

class HandIceTest : public ToolTest {
 protected:
  void SetUp() override {
    ice = tool<HandIce>("Hand/HandICE");
    ASSERT_NE(ice, nullptr);
  }
  Spring* spring(Vec3 at) {
    eng::PrefabRef ref = eng::loadPrefab(engine, "Level/Spring");
    EXPECT_TRUE(ref);
    eng::GameObject* go = eng::instantiate(engine, ref, at, eng::Quat::identity());
    return go ? go->getComponent<Spring>() : nullptr;
  }
  static bool frozen(Spring* s) {
    auto* col = s->getComponent<eng::Collider>();
    return s->fronzened && s->ice->activeSelf() && !col->enabled() &&
           !s->getComponent<eng::Rigidbody>();
  }
  int beams() const { return static_cast<int>(engine.findObjectsOfType<Velk_Laser_new1>().size()); }

  HandIce* ice = nullptr;
};

TEST_F(HandIceTest, APressStraightOntoASpringFreezesItBeforeAnyDrag) {
  Spring* s = spring({1, 0, 0});
  ASSERT_NE(s, nullptr);
  frames(1);
  pointAt({1, 0.15f, 0});
  ice->onPointerDown();
  EXPECT_TRUE(frozen(s));
  ASSERT_NE(ice->laser.get(), nullptr);
  EXPECT_TRUE(ice->laser->Laser->enabled());
  ice->onPointerUp();
}

TEST_F(HandIceTest, ASweepFreezesEverySpringItCrossesAndNothingElse) {
  Spring* left = spring({-3, 0, 0});
  Spring* right = spring({3, 0, 0});
  Spring* aside = spring({0, 3, 0});
  frames(1);
  gesture(ice, Vec3{-3.5f, 0.15f, 0}, Vec3{3.5f, 0.15f, 0}, 14);
  EXPECT_TRUE(frozen(left));
  EXPECT_TRUE(frozen(right));
  EXPECT_FALSE(aside->fronzened);
}

TEST_F(HandIceTest, EveryPressAndDragOnTheObjectCallsItsReactionAgain) {
  eng::GameObject* target = wall("Target", {0, 1, 0}, {2, 2, 1});
  auto* counter = target->addComponent<IceCounter>();
  pointAt({0, 1, 0});
  ice->onPointerDown();
  EXPECT_EQ(counter->calls, 1);
  for (int i = 0; i < 3; ++i) {
    pointAt({0.1f * i, 1, 0});
    ice->onDrag();
  }
  EXPECT_EQ(counter->calls, 4);
  ice->onPointerUp();
  pointAt({0, 1, 0});
  ice->onPointerDown();  // no memory of what it froze
  EXPECT_EQ(counter->calls, 5);
  ice->onPointerUp();
}

TEST_F(HandIceTest, OnlyACoinInTheWayLetsTheFreezeThrough) {
  struct Case {
    const char* layer;
    bool freezes;
  };
  for (Case c : {Case{"MONEY", true}, Case{"Default", false}}) {
    SCOPED_TRACE(c.layer);
    Spring* s = spring({0, 0, 0});
    frames(1);
    pointAt({0, 0.15f, 0});
    ice->updateDir(true);  // the hand's aim decides where the blocker goes
    Vec3 a = anchorOf(&ice->gameObject());
    eng::GameObject* blocker =
        wall("Coin", (a + Vec3{0, 0.15f, 0}) * 0.5f, {0.6f, 0.6f, 0.6f}, c.layer);
    ice->onPointerDown();
    EXPECT_EQ(s->fronzened, c.freezes);
    ice->onPointerUp();
    blocker->destroy();
    s->gameObject().destroy();
    frames(1);
  }
}

TEST_F(HandIceTest, ALockHitByTheBeamGoesAndAMissTouchesNothing) {
  eng::GameObject* lock = wall("Lock", {1, 1, 0}, {0.8f, 0.8f, 0.6f}, "LOCK");
  lock->addComponent<Lock>();
  eng::Ref<eng::GameObject> ref(lock);
  pointAt({-3, 1, 0});  // beside it
  ice->onPointerDown();
  frames(1);
  EXPECT_TRUE(ref);
  pointAt({1, 1, 0});
  ice->onDrag();
  frames(1);
  EXPECT_FALSE(ref);
  ice->onPointerUp();
}

TEST_F(HandIceTest, BeamLifeOneBeamAfterAQuickPressAndItFadesAfterRelease) {
  pointAt({0, 0.5f, 0});
  ice->onPointerDown();
  frames(2);
  ice->onPointerUp();
  eng::Ref<Velk_Laser_new1> fading = ice->laser;
  ASSERT_TRUE(fading);
  frames(20);
  ice->onPointerDown();
  EXPECT_FALSE(fading);
  EXPECT_EQ(beams(), 1);
  ice->onPointerUp();
  frames(61);
  EXPECT_EQ(beams(), 0);
}

}  // namespace
}  // namespace game::test
