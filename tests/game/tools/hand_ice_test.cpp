/*
 * Presses, drags and releases the ice tool over objects in a small physics level and checks what
 * its beam freezes, breaks or leaves alone. A test places its targets, puts the pointer over a
 * world point, then calls onPointerDown, onDrag and onPointerUp by hand; the pointer must be moved
 * before the call, because the tool aims from where it stands at that moment. Freezing is judged
 * by the state the actor is left in, and the beam's life by counting live beam objects.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/actors/enemy1.h"
#include "game/actors/lock.h"
#include "game/actors/man.h"
#include "game/actors/spring.h"
#include "game/actors/water.h"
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
  // The tool has already run its first frame when it is returned. A fatal failure here keeps the
  // test body from running, so the tests use ice without checking it.
  void SetUp() override {
    ice = tool<HandIce>("Hand/HandICE");
    ASSERT_NE(ice, nullptr);
  }
  // A failed load only records a failure, and a failed instantiation gives null, so the helper
  // itself does not stop the test.
  Spring* spring(Vec3 at) {
    eng::PrefabRef ref = eng::loadPrefab(engine, "Level/Spring");
    EXPECT_TRUE(ref);
    eng::GameObject* go = eng::instantiate(engine, ref, at, eng::Quat::identity());
    return go ? go->getComponent<Spring>() : nullptr;
  }
  // Requires all the signs together: the flag, the visible ice, a disabled collider and no
  // rigidbody. The spring must have a collider, since it is read without a check.
  static bool frozen(Spring* s) {
    auto* col = s->getComponent<eng::Collider>();
    return s->fronzened && s->ice->activeSelf() && !col->enabled() &&
           !s->getComponent<eng::Rigidbody>();
  }
  eng::GameObject* placed(std::string_view prefab, Vec3 at, eng::Quat rot = eng::Quat::identity()) {
    eng::PrefabRef ref = eng::loadPrefab(engine, prefab);
    EXPECT_TRUE(ref) << prefab;
    return ref ? eng::instantiate(engine, ref, at, rot) : nullptr;
  }
  // Counts live beam objects, so a beam that is still fading after a release counts too.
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
  // Seven units in 14 drags is 0.5 a drag, so the first drag lands on x = -3 and the thirteenth on
  // x = 3, right over the two springs. The third spring stands about three units above the path.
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
  // The aims are x = 0, 0.1 and 0.2, all well inside the target's two-unit width, so one press and
  // three drags make four calls.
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
    // Read after updateDir, since turning the model moves the anchor. The blocker's centre is then
    // halfway between the anchor and the aimed point, on the beam's path.
    Vec3 a = anchorOf(&ice->gameObject());
    eng::GameObject* blocker =
        wall("Coin", (a + Vec3{0, 0.15f, 0}) * 0.5f, {0.6f, 0.6f, 0.6f}, c.layer);
    ice->onPointerDown();
    EXPECT_EQ(s->fronzened, c.freezes);
    ice->onPointerUp();
    blocker->destroy();
    s->gameObject().destroy();
    // Lets both destroyed objects go before the next case builds its own at the same places.
    frames(1);
  }
}

TEST_F(HandIceTest, ALockHitByTheBeamGoesAndAMissTouchesNothing) {
  eng::GameObject* lock = wall("Lock", {1, 1, 0}, {0.8f, 0.8f, 0.6f}, "LOCK");
  lock->addComponent<Lock>();
  // The reference turns false once the lock is destroyed, which a raw pointer could not tell.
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
  // Holds on to the released beam, because the next press puts another one in ice->laser.
  eng::Ref<Velk_Laser_new1> fading = ice->laser;
  ASSERT_TRUE(fading);
  frames(20);
  ice->onPointerDown();
  // No frame has run since the press, so the old beam must be removed inside onPointerDown itself.
  EXPECT_FALSE(fading);
  EXPECT_EQ(beams(), 1);
  ice->onPointerUp();
  frames(61);
  EXPECT_EQ(beams(), 0);
}

TEST_F(HandIceTest, AFrozenGuardNeverFiresAtTheHeroWalkingPastIt) {
  wall("Floor", {0, -0.5f, 0}, {20, 1, 2});
  Enemy1* guard =
      placed("Level/Enemy1", {-2, 0.81f, 0}, eng::Quat::euler(0, 90, 0))->getComponent<Enemy1>();
  pointAt({-2, 0.81f, 0});
  ice->onPointerDown();  // before the hero comes into view
  ice->onPointerUp();
  EXPECT_TRUE(guard->isDead);
  EXPECT_TRUE(guard->ice->activeSelf());
  EXPECT_EQ(guard->getComponent<eng::Rigidbody>(), nullptr);
  Man* man = placed("Man/Man1", {2, 0.01f, 0})->getComponent<Man>();
  // A full second with the hero in place gives an unfrozen guard time to shoot.
  frames(60);
  EXPECT_FALSE(guard->shooted);
  EXPECT_NE(man->getComponent<eng::Rigidbody>(), nullptr) << "the hero lives";
}

TEST_F(HandIceTest, WaterFreezesOnceWithWhatFloatsInItHeldAndASweepTakesTheGuardToo) {
  wall("Floor", {0, -0.5f, 0}, {20, 1, 2});
  eng::GameObject* pool = placed("Level/Water", {2, 0.75f, 0});
  pool->transform().setLocalScale({3, 1.5f, 1});
  Water* water = pool->getComponent<Water>();
  eng::GameObject* crate = body("Crate", {2, 1.2f, 0}, {0.6f, 0.6f, 0.6f});
  Enemy1* guard =
      placed("Level/Enemy1", {-2, 0.81f, 0}, eng::Quat::euler(0, 90, 0))->getComponent<Enemy1>();
  frames(30);  // the crate settles into the water
  // The press lands on the guard and the last of the eight drags on the pool, so one gesture has
  // to freeze both.
  gesture(ice, Vec3{-2, 0.81f, 0}, Vec3{2, 0.5f, 0}, 8);
  EXPECT_TRUE(guard->isDead);
  ASSERT_TRUE(water->isIce);
  EXPECT_FALSE(pool->getComponent<eng::Collider>()->isTrigger());
  EXPECT_EQ(crate->getComponent<eng::Rigidbody>(), nullptr) << "held where it floated";
  Vec3 held = crate->transform().position();
  auto* renderer = pool->getComponent<eng::MeshRenderer>();
  // Keeps the material's address, so a second freeze that swapped in another material would show
  // even if it looked the same.
  const eng::Material* iceLook = renderer->sharedMaterial();

  pointAt({2, 0.5f, 0});
  ice->onPointerDown();  // a second freeze changes nothing
  ice->onPointerUp();
  frames(30);
  EXPECT_EQ(renderer->sharedMaterial(), iceLook);
  EXPECT_LT(eng::distance(crate->transform().position(), held), 1e-5f);
}

}  // namespace
}  // namespace game::test
