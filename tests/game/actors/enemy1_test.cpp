#include "game/actors/enemy1.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "game/actors/effects/velk_laser2_new.h"
#include "game/actors/man.h"
#include "tests/game/actors/actor_fixture.h"

namespace {

using game::test::ActorTest;

class Enemy1Test : public ActorTest {
 protected:
  // The shipped guard standing on the floor at x.
  Enemy1* guard(float x) {
    eng::GameObject* go = place("Level/Enemy1", {x, 0.81f, 0});
    return go ? go->getComponent<Enemy1>() : nullptr;
  }
};

TEST_F(Enemy1Test, FiresOnceAtTheHeroOnEitherSideTurningToHimFirst) {
  struct Case {
    float heroX;
    float yaw;
  };
  for (Case c : {Case{4, 90}, Case{-5, -90}}) {
    SCOPED_TRACE(c.heroX);
    floor();
    Man* man = hero(c.heroX);
    Enemy1* e = guard(0);
    ASSERT_TRUE(man && e);
    eng::Transform* gun = e->transform().find("Body/Gun");
    ASSERT_TRUE(gun);
    const float rest = gun->localPosition().z;
    eng::LogCapture log;
    frames(1);
    EXPECT_TRUE(e->shooted) << "fires in the first frame the hero is on its line";
    EXPECT_FALSE(e->isDead);
    EXPECT_FLOAT_EQ(yaw(e->gameObject()), c.yaw);
    EXPECT_TRUE(man->dead());
    EXPECT_TRUE(man->blood->activeSelf());
    Velk_Laser2_Enemy* beam = e->laser.get();
    ASSERT_TRUE(beam);
    EXPECT_TRUE(beam->gameObject().activeInHierarchy());
    // Measured from the muzzle before the recoil clip pulled the gun back a little.
    EXPECT_NEAR(beam->MaxLength,
                eng::distance(beam->transform().position(), man->transform().position()), 0.05f);
    // The beam points where the guard now faces.
    EXPECT_NEAR(beam->transform().forward().x, c.yaw > 0 ? 1.0f : -1.0f, 1e-4f);
    EXPECT_EQ(e->animator->currentStateName(), "Shoot");
    frames(2);
    EXPECT_LT(gun->localPosition().z, rest - 0.02f) << "the recoil pulls the gun back";
    EXPECT_FALSE(log.contains("no object at path")) << log.text();

    // Once in its life: a second hero on the line is left alone.
    Man* second = hero(c.heroX * 1.5f);
    frames(secondsToFrames(0.4));
    EXPECT_FALSE(second->dead());
    EXPECT_FALSE(beam->startDissovle);
    frames(secondsToFrames(0.2));
    EXPECT_TRUE(beam->startDissovle) << "the beam dissolves 0.5 s after the shot";
    frames(secondsToFrames(1.5));
    EXPECT_FALSE(e->laser) << "the dissolved beam is put away";
    for (eng::GameObject* r : engine.roots()) r->destroy();
    frames(1);
  }
}

TEST_F(Enemy1Test, OnlyTheFirstThingOnTheLineCounts) {
  floor();
  Man* man = hero(5);
  // Spans x 2.1 to 2.9 and is 1 high, between the guard and the hero.
  eng::GameObject* box = crate("Crate", {2.5f, 0.5f, 0}, {0.8f, 1, 0.8f});
  Enemy1* e = guard(0);
  frames(30);
  EXPECT_FALSE(e->shooted) << "the crate hides the hero";
  EXPECT_FALSE(man->dead());
  // The guard keeps looking while it has not fired, so one frame after the crate is gone is
  // enough.
  box->destroy();
  frames(1);
  EXPECT_TRUE(e->shooted);
  EXPECT_TRUE(man->dead());
}

TEST_F(Enemy1Test, AHeroAboveTheGuardIsNotOnItsLine) {
  floor();
  wall("Shelf", {0, 2.4f, 0}, {2, 0.2f, 2});
  Man* man = hero(0);
  // The shelf's top is at 2.5, so he stands right over the guard, off its sideways line.
  man->transform().setPosition({0, 2.51f, 0});
  Enemy1* e = guard(0);
  frames(30);
  EXPECT_FALSE(e->shooted);
  EXPECT_FALSE(man->dead());
}

TEST_F(Enemy1Test, AFrozenOrKilledGuardNeverFires) {
  floor();
  Enemy1* frozen = guard(-3);
  Enemy1* killed = guard(3);
  Enemy1* cleanKill = guard(8);
  frames(1);
  frozen->toIce();
  frozen->toIce();  // the ice tool repeats it on every drag
  killed->die(true);
  cleanKill->die(false);
  EXPECT_TRUE(frozen->isDead && killed->isDead && cleanKill->isDead);
  EXPECT_TRUE(frozen->ice->activeSelf());
  // Freezing removes the collider and the body, whereas a death keeps the collider and switches it
  // off.
  EXPECT_EQ(frozen->getComponent<eng::Collider>(), nullptr);
  EXPECT_EQ(frozen->getComponent<eng::Rigidbody>(), nullptr);
  EXPECT_TRUE(killed->blood->activeSelf());
  EXPECT_FALSE(cleanKill->blood->activeSelf());
  EXPECT_FALSE(killed->getComponent<eng::Collider>()->enabled());
  EXPECT_EQ(killed->getComponent<eng::Rigidbody>(), nullptr);
  EXPECT_FALSE(killed->animator->enabled());
  EXPECT_EQ(vibrator.durations(), (std::vector<int>{20, 20})) << "only deaths vibrate";
  frames(1);
  EXPECT_EQ(frozen->animator->currentStateName(), "Ice");

  // The hero between them walks the line; none of the three looks any more.
  Man* man = hero(0);
  // He stands between the frozen guard at -3 and the killed one at 3, in reach of both had they
  // still been looking.
  frames(30);
  EXPECT_FALSE(man->dead());
  EXPECT_FALSE(frozen->shooted || killed->shooted || cleanKill->shooted);
  // The frozen figure stays where it was, no longer colliding.
  EXPECT_NEAR(frozen->transform().position().y, 0.81f, 0.02f);
}

TEST_F(Enemy1Test, ThornsKillAGuardWithBlood) {
  floor();
  place("Level/Thorns", {0, 0, 0});
  Enemy1* e = guard(0);
  e->transform().setPosition({0, 1.4f, 0});
  frames(40);
  EXPECT_TRUE(e->isDead);
  EXPECT_TRUE(e->blood->activeSelf());
  EXPECT_EQ(e->getComponent<eng::Rigidbody>(), nullptr);
  EXPECT_FALSE(e->shooted);
}

// The remains of a guard killed by thorns drop to what lies below and topple, away from side
// thorns (else the way the guard faced), stopped by a wall in the way; they stay out of play.
TEST_F(Enemy1Test, ThornsKilledRemainsFallAndTopple) {
  struct Case {
    const char* name;
    float yaw;        // 90 faces +x
    bool sideThorns;  // a thorn wall at x = 0.85 that the guard runs into
    float blockAt;    // a wall face at this x on the side it topples to (0: none)
    float topples;    // which way the top ends up (+1 toward +x)
    float minUpY, maxUpY;
  };
  for (Case c : {Case{"onFloorThornsFacingLeft", -90, false, 0, -1, -0.05f, 0.1f},
                 Case{"onFloorThornsFacingRight", 90, false, 0, 1, -0.05f, 0.1f},
                 Case{"awayFromSideThorns", 90, true, 0, -1, -0.05f, 0.1f},
                 Case{"shortOfAWall", 90, true, -0.6f, -1, 0.3f, 0.9f}}) {
    SCOPED_TRACE(c.name);
    floor();
    eng::GameObject* thorns = nullptr;
    if (c.sideThorns) {
      wall("Wall", {1.1f, 2, 0}, {0.2f, 4, 2});
      thorns = place("Level/Thorns", {0.85f, 1.6f, 0});
      thorns->transform().setEulerAngles({0, 0, 90});
    } else {
      thorns = place("Level/Thorns", {0, 0, 0});
    }
    if (c.blockAt != 0) wall("Block", {c.blockAt - 0.1f, 2, 0}, {0.2f, 4, 2});
    Enemy1* e = guard(0);
    e->shooted = true;  // nothing to see here; it only has to die
    e->transform().setEulerAngles({0, c.yaw, 0});
    e->transform().setPosition({0, c.sideThorns ? 2.4f : 1.4f, 0});
    if (c.sideThorns) e->getComponent<eng::Rigidbody>()->setVelocity({4, 0, 0});
    frames(150);
    ASSERT_TRUE(e->isDead);
    EXPECT_FALSE(e->getComponent<eng::Collider>()->enabled()) << "the hero walks through";
    eng::Vec3 up = e->transform().up();
    EXPECT_GT(up.y, c.minUpY);
    EXPECT_LT(up.y, c.maxUpY);
    EXPECT_GT(up.x * c.topples, 0.4f) << "up " << up.x << "," << up.y;
    EXPECT_NEAR(up.z, 0, 1e-3f) << "stays in the play plane";
    // Resting on the floor or the floor thorns, not hanging where it died nor sunk in.
    float restOn = c.sideThorns ? 0.0f : 0.25f;
    eng::Vec3 foot = e->transform().position() - up * 0.5f;  // the round lower end's centre
    EXPECT_NEAR(foot.y, restOn + 0.3f, 0.05f);
    if (c.blockAt != 0) {
      eng::Vec3 head = e->transform().position() + up * 0.8f;
      EXPECT_GT(head.x + c.topples * 0.3f * up.y, c.blockAt - 0.05f) << "not through the wall";
    }
    // Still, once down.
    eng::Vec3 at = e->transform().position();
    frames(30);
    EXPECT_NEAR(eng::distance(at, e->transform().position()), 0, 1e-4f);
    for (eng::GameObject* r : engine.roots()) r->destroy();
    frames(1);
  }
}

}  // namespace
