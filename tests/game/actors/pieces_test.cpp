/*
 * Drops real prefabs into a physics scene and checks how springs, thorns, coins, locks, movers and
 * spinners treat the hero and loose crates. The tests share one pattern: place the pieces, run a
 * number of frames at 60 a second, then read positions, speeds and flags. Setup that a piece reads
 * when it starts, such as a waypoint list, has to be done before the first frame. Objects that may
 * vanish during a test are held through references that turn empty, or are asked whether they are
 * alive. The last tests check the layers, triggers, tags and body settings stored in the prefabs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "game/actors/coin.h"
#include "game/actors/door.h"
#include "game/actors/lock.h"
#include "game/actors/man.h"
#include "game/actors/mover.h"
#include "game/actors/spinner.h"
#include "game/actors/spring.h"
#include "game/actors/thorn.h"
#include "tests/game/actors/actor_fixture.h"
#include "tests/support/physics_fixture.h"

namespace {

using game::test::ActorTest;

// Records the vertical speed of its body after every physics step.
class SpeedProbe : public eng::Component {
 public:
  SpeedProbe() { setHooks(kFixedUpdate); }
  void fixedUpdate() override {
    if (auto* rb = getComponent<eng::Rigidbody>()) ys.push_back(rb->velocity().y);
  }
  std::vector<float> ys;
};

using PiecesTest = ActorTest;

// ---- Spring ---------------------------------------------------------------------------------

TEST_F(PiecesTest, ACrateOnTheSpringLeavesWithExactlyEightPointFiveUpward) {
  floor();
  eng::GameObject* springObj = place("Level/Spring", {0, 0, 0});
  Spring* spring = springObj->getComponent<Spring>();
  ASSERT_TRUE(spring);
  eng::GameObject* box = crate("Crate", {0, 3, 0});
  eng::Rigidbody* rb = box->getComponent<eng::Rigidbody>();
  // The crate arrives at 6 downward, plus what gravity adds. Leaving with exactly 8.5 shows that
  // the spring sets the upward speed and does not add to or reflect the incoming one.
  rb->setVelocity({0.5f, -6, 0});
  // Watch the contact itself: after every step that touched the spring, vy is 8.5.
  std::vector<float> atContact;
  auto* rec = box->addComponent<eng::ContactRecorder>();
  float peak = 0;
  for (int i = 0; i < 120; ++i) {
    // Entries past this count were recorded during the coming frame, so the speed read after it
    // belongs to those contacts. Exits are left out because the crate is then already leaving the
    // spring.
    size_t before = rec->entries.size();
    frames(1);
    for (size_t e = before; e < rec->entries.size(); ++e)
      if (rec->entries[e].other == "Spring" && rec->entries[e].kind != "collisionExit")
        atContact.push_back(rb->velocity().y);
    peak = std::max(peak, box->transform().position().y);
  }
  // Without this check the loop below would pass over an empty list and prove nothing.
  ASSERT_FALSE(atContact.empty()) << "the crate never touched the spring";
  for (float vy : atContact) EXPECT_FLOAT_EQ(vy, 8.5f);
  EXPECT_NEAR(rb->velocity().x, 0.5f, 0.5f) << "x speed is kept";
  // 8.5² / (2 g) above the pad: about 3.7.
  EXPECT_GT(peak, 3.5f);
}

TEST_F(PiecesTest, OnlyBodiesAboveTheSpringsCentreLessPointTwoAreValidTargets) {
  eng::GameObject* springObj = place("Level/Spring", {0, 1, 0});
  Spring* spring = springObj->getComponent<Spring>();
  struct Case {
    float dy;
    bool valid;
  };
  for (Case c : {Case{1, true}, Case{0, true}, Case{-0.19f, true}, Case{-0.2f, false},
                 Case{-0.25f, false}, Case{-3, false}}) {
    eng::GameObject* t = engine.createObject("T");
    // The spring's centre is at y = 1, so a body must be above 0.8: an offset of -0.19 gives 0.81
    // and passes, while -0.2 gives 0.8 and does not. Standing five units to the side shows that
    // horizontal distance plays no part.
    t->transform().setPosition({5, 1 + c.dy, 0});
    EXPECT_EQ(spring->isValidSpringTarget(*t), c.valid) << c.dy;
    t->destroy();
  }
}

TEST_F(PiecesTest, TheBounceAnimationStartsOnlyFromIdleAndNotForBodiesWithoutGravity) {
  floor();
  Spring* spring = place("Level/Spring", {0, 0, 0})->getComponent<Spring>();
  frames(1);
  eng::GameObject* a = crate("A", {0, 0.7f, 0});
  // Stops at the first frame with upward speed, before gravity can eat into the 8.5. The cap of 60
  // keeps a broken spring from hanging the test.
  for (int i = 0; i < 60 && a->getComponent<eng::Rigidbody>()->velocity().y <= 0; ++i) frames(1);
  ASSERT_FLOAT_EQ(a->getComponent<eng::Rigidbody>()->velocity().y, 8.5f) << "thrown";
  frames(1);
  EXPECT_EQ(spring->anim->currentStateName(), "Bounce");
  EXPECT_FALSE(spring->IsIdle());
  // A second body landing while the animation plays gets the speed, not a new animation.
  eng::GameObject* b = crate("B", {0, 0.7f, 0});
  // The cap is only 10 frames because the second crate has to land while the first bounce still
  // plays, which is asserted below.
  for (int i = 0; i < 10 && b->getComponent<eng::Rigidbody>()->velocity().y <= 0; ++i) frames(1);
  ASSERT_FLOAT_EQ(b->getComponent<eng::Rigidbody>()->velocity().y, 8.5f);
  ASSERT_FALSE(spring->IsIdle()) << "the first bounce is still playing";
  // A trigger left set here could start a second bounce as soon as the first one ends.
  EXPECT_FALSE(spring->anim->isTriggerSet("spring"));
  frames(60);
  EXPECT_TRUE(spring->IsIdle());

  // A weightless body (as the move tool holds one) is thrown without the animation.
  a->destroy();
  b->destroy();
  // Gives the spring time to settle with nothing on it, so the idle check at the end speaks only
  // for the weightless body.
  frames(60);
  ASSERT_TRUE(spring->IsIdle());
  eng::GameObject* held = crate("Held", {0, 0.6f, 0});
  held->getComponent<eng::Rigidbody>()->setUseGravity(false);
  // With gravity off the crate would hang above the spring for good, so it needs a push downward
  // to make contact.
  held->getComponent<eng::Rigidbody>()->setVelocity({0, -1, 0});
  for (int i = 0; i < 30 && held->getComponent<eng::Rigidbody>()->velocity().y <= 0; ++i) frames(1);
  EXPECT_FLOAT_EQ(held->getComponent<eng::Rigidbody>()->velocity().y, 8.5f);
  frames(1);
  EXPECT_TRUE(spring->IsIdle());
}

TEST_F(PiecesTest, BodiesOnTheBodyLayerAndFrozenSpringsAreNotThrown) {
  floor();
  place("Level/Spring", {0, 0, 0});
  eng::GameObject* limb = crate("Limb", {0, 0.7f, 0});
  // The layer is changed before any frame runs, so no physics step sees the limb on its former
  // layer.
  limb->setLayer(layer("BODY"));
  frames(30);
  EXPECT_NEAR(limb->getComponent<eng::Rigidbody>()->velocity().y, 0, 0.05f);

  Spring* frozen = place("Level/Spring", {4, 0, 0})->getComponent<Spring>();
  frames(1);
  // Freezing swaps the spring's own collider and body for the ice block's. The second call must
  // leave that same state, as the checks below run after both.
  frozen->toIce();
  frozen->toIce();  // the tool repeats it on every drag
  EXPECT_TRUE(frozen->fronzened);
  EXPECT_TRUE(frozen->ice->activeSelf());
  EXPECT_FALSE(frozen->getComponent<eng::Collider>()->enabled());
  EXPECT_EQ(frozen->getComponent<eng::Rigidbody>(), nullptr);
  eng::GameObject* box = crate("Box", {4, 1.2f, 0});
  frames(60);
  EXPECT_NEAR(box->getComponent<eng::Rigidbody>()->velocity().y, 0, 0.05f);
  EXPECT_GT(box->transform().position().y, 0.5f) << "the ice block holds it up";
}

// ---- Thorns ----------------------------------------------------------------------------------

TEST_F(PiecesTest, ThornsKillTheHeroWithBloodAndIgnoreEverythingElse) {
  floor();
  place("Level/Thorns", {0, 0, 0});
  // A second set of thorns with a crate above it gives the same kind of contact without the hero.
  // The crate must survive and come to rest.
  place("Level/Thorns", {4, 0, 0});
  eng::GameObject* box = crate("Box", {4, 1, 0});
  Man* man = hero(0);
  man->transform().setPosition({0, 0.6f, 0});
  frames(30);
  EXPECT_TRUE(man->dead());
  EXPECT_TRUE(man->blood->activeSelf());
  // Dying takes away the hero's main rigidbody, so code that runs after his death cannot count on
  // finding one.
  EXPECT_EQ(man->getComponent<eng::Rigidbody>(), nullptr);
  // Exactly one buzz of 20 shows that lying on the thorns for many frames does not repeat the
  // death.
  EXPECT_EQ(vibrator.durations(), std::vector<int>{20});
  EXPECT_TRUE(box->alive());
  EXPECT_NEAR(box->getComponent<eng::Rigidbody>()->velocity().y, 0, 0.05f);
}

// ---- Coins -----------------------------------------------------------------------------------

TEST_F(PiecesTest, OtherBodiesPassThroughCoins) {
  floor();
  eng::GameObject* coin = place("Level/Coin", {0, 0.5f, 0});
  eng::GameObject* box = crate("Box", {0, 2, 0});
  frames(60);
  EXPECT_TRUE(coin->alive());
  EXPECT_FALSE(coin->getComponent<Money>()->used);
  // The coin's centre is at 0.5, so a crate below 0.4 has gone past it instead of resting on top.
  EXPECT_LT(box->transform().position().y, 0.4f) << "fell through the coin";
  EXPECT_TRUE(vibrator.durations().empty());
}

TEST_F(PiecesTest, AHeroTouchingACoinTwiceInOneStepTakesItOnce) {
  floor();
  eng::GameObject* coinObj = place("Level/Coin", {0, 0.8f, 0});
  // The reference turns empty once the coin is destroyed, so it can still be tested after the
  // frames below, where a plain pointer would dangle.
  eng::Ref<Money> coin(coinObj->getComponent<Money>());
  Man* man = hero(0);
  // Two colliders of the hero enter the coin in the same step.
  eng::GameObject* arm = engine.createObject("Arm", &man->gameObject());
  arm->transform().setLocalPosition({0, 0.8f, 0});
  arm->addComponent<eng::SphereCollider>()->setRadius(0.2f);
  frames(3);
  EXPECT_FALSE(coin) << "collected";
  EXPECT_EQ(vibrator.durations(), std::vector<int>{20});
  EXPECT_EQ(engine.findObjectsOfType<Money>().size(), 0u);
  int effects = 0;
  // Each pickup leaves one root object of this name, so a coin collected twice would count 2.
  for (eng::GameObject* r : engine.roots()) effects += r->name() == "CoinPick";
  EXPECT_EQ(effects, 1);
}

// ---- Locks -----------------------------------------------------------------------------------

TEST_F(PiecesTest, RemovingALockDestroysItAndFreesTheHeroOnce) {
  floor();
  runPath({3});
  Man* man = hero(0);
  eng::GameObject* lock1 = place("Level/Lock", {1, 2, 0});
  eng::GameObject* lock2 = place("Level/Lock", {2, 2, 0});
  frames(3);
  EXPECT_FALSE(man->hasStartEscape);
  Lock* l = lock1->getComponent<Lock>();
  // Removing one lock is enough: the hero starts his escape while the second lock is still in the
  // scene.
  l->disappear();
  l->disappear();  // a second hit in the same frame
  EXPECT_FALSE(lock1->alive());
  EXPECT_TRUE(man->hasStartEscape);
  frames(30);
  // The leg and position are noted before the second lock goes. If its removal started the escape
  // over, the hero would lose his place on the path, and one of the two checks below would show
  // it.
  const int index = man->pathIndex;
  const float at = man->transform().position().x;
  lock2->getComponent<Lock>()->disappear();
  EXPECT_FALSE(lock2->alive());
  frames(1);
  EXPECT_EQ(man->pathIndex, index);
  EXPECT_GT(man->transform().position().x, at) << "still running the same leg";
}

TEST_F(PiecesTest, ALockInASceneWithoutAHeroJustGoes) {
  eng::Ref<eng::GameObject> lock(place("Level/Lock", {1, 2, 0}));
  // Capturing starts after the prefab is placed, so the count covers only what the removal itself
  // logs.
  eng::LogCapture log;
  lock->getComponent<Lock>()->disappear();
  frames(2);
  EXPECT_FALSE(lock);
  EXPECT_EQ(log.lines(), 0) << log.text();
}

// ---- Movers and spinners ---------------------------------------------------------------------

TEST_F(PiecesTest, AMoverTakesTwoSecondsForALegOfOnePointFiveAndGoesBackAndForth) {
  eng::GameObject* a = engine.createObject("A");
  eng::GameObject* b = engine.createObject("B");
  a->transform().setPosition({0, 1, 0});
  b->transform().setPosition({1.5f, 1, 0});
  eng::GameObject* mover = place("Level/Mover", {0, 1, 0});
  Move* m = mover->getComponent<Move>();
  // The path must be set before the first frame, because the mover starts then and heads for entry
  // 0.
  m->movePath = {a, b};
  frames(1);  // start: the first leg heads for A, where it already is
  auto xAt = [&] { return mover->transform().position().x; };
  frames(2);
  EXPECT_EQ(m->index, 1);
  // 1.5 / 0.75 = 2 s to B.
  frames(60);
  EXPECT_NEAR(xAt(), 0.75f, 0.03f);
  frames(60);
  EXPECT_NEAR(xAt(), 1.5f, 0.03f);
  // The index names the waypoint being headed for. On reaching B, entry 1, it wraps round to 0,
  // and it is 1 again once the mover is back at A.
  EXPECT_EQ(m->index, 0);
  frames(120);
  EXPECT_NEAR(xAt(), 0.0f, 0.03f);
  EXPECT_EQ(m->index, 1);
}

TEST_F(PiecesTest, AMoverCarriesWhatRestsOnItAndPushesWhatItMeets) {
  eng::GameObject* a = engine.createObject("A");
  eng::GameObject* b = engine.createObject("B");
  a->transform().setPosition({0, 0, 0});
  b->transform().setPosition({3, 0, 0});
  eng::GameObject* mover = place("Level/Mover", {0, 0, 0});
  mover->getComponent<Move>()->movePath = {a, b};
  eng::GameObject* rider = crate("Rider", {0, 0.46f, 0}, {0.6f, 0.6f, 0.6f});
  eng::GameObject* ahead = crate("Ahead", {1.6f, 0.0f, 0}, {0.6f, 0.6f, 0.6f});
  // There is no floor in this scene. Without gravity the crate stays at the plank's height, right
  // in its way.
  ahead->getComponent<eng::Rigidbody>()->setUseGravity(false);
  // Three seconds at 0.75 units a second make about 2.25 units, short of B at 3, so the mover is
  // still on its way out when it is measured.
  frames(60 * 3);
  const float moverX = mover->transform().position().x;
  EXPECT_GT(moverX, 2.0f);
  // Carried: still on the 2-unit plank after travelling most of its way (friction lets it
  // slip a little behind).
  EXPECT_GT(rider->transform().position().x, 0.75f * moverX) << "carried";
  EXPECT_NEAR(rider->transform().position().x, moverX, 0.7f) << "still on the plank";
  EXPECT_NEAR(rider->transform().position().y, 0.45f, 0.03f);
  // The plank reaches 1 unit ahead of its centre and the crate is 0.3 from centre to side, so a
  // pushed crate sits near moverX + 1.3. Left alone, it would still be at 1.6.
  EXPECT_GT(ahead->transform().position().x, moverX + 0.9f) << "pushed";
}

TEST_F(PiecesTest, AMoverWithoutWaypointsStaysAndAMissingWaypointStopsItWithALine) {
  eng::GameObject* mover = place("Level/Mover", {1, 1, 0});
  frames(60);
  EXPECT_FLOAT_EQ(mover->transform().position().x, 1);

  eng::GameObject* gone = engine.createObject("Gone");
  eng::GameObject* mover2 = place("Level/Mover", {2, 1, 0});
  mover2->getComponent<Move>()->movePath = {gone};
  // The waypoint is destroyed after it is listed but before the mover starts, so the gap is met at
  // entry 0.
  gone->destroy();
  eng::LogCapture log;
  frames(30);
  EXPECT_FLOAT_EQ(mover2->transform().position().x, 2);
  EXPECT_TRUE(log.contains("waypoint 0")) << log.text();
}

TEST_F(PiecesTest, SpinnersTurnMinus240DegreesASecondAndOnlyUnscaledOnesIgnoreTimeScale) {
  eng::GameObject* scaled = place("Level/Spinner", {0, 3, 0});
  eng::GameObject* real = place("Level/Spinner", {4, 3, 0});
  real->getComponent<CRotate>()->useUnscaledTime = true;
  eng::GameObject* other = engine.createObject("R1");
  other->addComponent<Roate1>();
  auto z = [](eng::GameObject* g) {
    // Turned by a whole number of steps from 0; read the z axis angle in (-180, 180].
    eng::Vec3 r = g->transform().right();
    // The tests compare differences, so the turn made in the first frame does not matter. Even the
    // spinner that runs through both waits ends near -124 degrees, short of the jump at -180.
    return std::atan2(r.y, r.x) * 180.0f / 3.14159265f;
  };
  frames(1);  // start
  const float z0 = z(scaled), r0 = z(other);
  // -240 degrees a second over 15 frames, or 0.25 s, gives -60.
  frames(15);  // a quarter second: -60 degrees
  EXPECT_NEAR(z(scaled) - z0, -60, 0.5f);
  EXPECT_NEAR(z(real) - z0, -60, 0.5f);
  EXPECT_NEAR(z(other) - r0, -60, 0.5f);

  engine.time().setTimeScale(0);
  const float s = z(scaled), r = z(real);
  // With the time scale at 0, the scaled spinner must hold its angle exactly, while the unscaled
  // one makes another -60 degrees in the same frames.
  frames(15);
  EXPECT_FLOAT_EQ(z(scaled), s);
  EXPECT_NEAR(z(real) - r, -60, 0.5f);
  engine.time().setTimeScale(1);
}

// ---- Prefabs ---------------------------------------------------------------------------------

TEST_F(PiecesTest, ThePiecePrefabsLoadCleanAndCarryWhatTheToolsAndHeroLookFor) {
  eng::LogCapture log;
  struct Case {
    const char* path;
    const char* layer;
    bool trigger;
  };
  for (Case c : {Case{"Level/Lock", "LOCK", false}, Case{"Level/Thorns", "Default", false},
                 Case{"Level/Coin", "MONEY", true}, Case{"Level/Spring", "Default", false},
                 Case{"Level/Mover", "Default", false}, Case{"Level/Spinner", "Default", false},
                 Case{"Man/Door1", "DOOR", true}, Case{"Man/Man1", "MAN", false}}) {
    SCOPED_TRACE(c.path);
    eng::GameObject* go = place(c.path, {0, 10, 0});
    ASSERT_TRUE(go);
    EXPECT_EQ(go->layer(), layer(c.layer));
    auto* col = go->getComponent<eng::Collider>();
    ASSERT_TRUE(col);
    // Coins and the door are triggers, so bodies pass through them and contact is only reported.
    // The other pieces are solid.
    EXPECT_EQ(col->isTrigger(), c.trigger);
    go->destroy();
  }
  frames(2);
  EXPECT_EQ(engine.contentErrors(), 0);
  EXPECT_EQ(log.lines(), 0) << log.text();
}

TEST_F(PiecesTest, MoversAndSpinnersAreKinematicAndTheHeroStaysUpright) {
  for (const char* p : {"Level/Mover", "Level/Spinner", "Level/Spring"}) {
    auto* rb = place(p, {0, 5, 0})->getComponent<eng::Rigidbody>();
    ASSERT_TRUE(rb) << p;
    // A kinematic body is not moved by gravity or by hits, so a landing crate cannot shove the
    // piece out of place.
    EXPECT_TRUE(rb->isKinematic()) << p;
  }
  Man* man = hero(0);
  EXPECT_TRUE(man->gameObject().compareTag("Man"));
  // The freeze-rotation value combines one bit per axis, so the masked result is compared with the
  // whole value. A plain non-zero test would pass with a single axis frozen.
  EXPECT_EQ(man->rb->constraints() & eng::RigidbodyConstraints::FreezeRotation,
            eng::RigidbodyConstraints::FreezeRotation);
  EXPECT_TRUE(man->rb->constraints() & eng::RigidbodyConstraints::FreezePositionZ);
  eng::GameObject* door = place("Man/Door1", {0, 0, 0});
  EXPECT_TRUE(door->compareTag("Door"));
}

}  // namespace
