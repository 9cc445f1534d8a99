// The hero's blood pool lies on what he fell on, within its walls, or is not drawn.
#include "game/actors/effects/blood_pool.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/mesh_renderer.h"
#include "tests/game/actors/actor_fixture.h"

namespace {

class BloodPoolTest : public game::test::ActorTest {
 protected:
  // Null when the hero has no Blood/Pool child or the child has no renderer; callers assert the
  // result before they read its bounds.
  static eng::MeshRenderer* pool(Man& man) {
    eng::Transform* t = man.transform().find("Blood/Pool");
    return t ? t->gameObject().getComponent<eng::MeshRenderer>() : nullptr;
  }
};

// A thorn pit narrower than the pool, as a player meets it: the hero falls in and dies.
TEST_F(BloodPoolTest, InAThornPitThePoolLiesOnTheThornsBetweenThePitsWalls) {
  floor();
  wall("WallL", {-1.6f, 0.5f, 0}, {2, 1, 1.6f});  // its face at x -0.6
  wall("WallR", {1.6f, 0.5f, 0}, {2, 1, 1.6f});   // at x 0.6
  eng::GameObject* thorns = place("Level/Thorns", {0, 0, 0});
  // Leaves a gap of 0.06 between the thorns and either wall, as half of 1.08 is 0.54 and the
  // walls' faces are at 0.6.
  thorns->transform().setLocalScale({0.6f, 1, 1});  // 1.08 wide, its top at 0.25
  Man* man = hero(0.25f);
  // Off the middle by 0.25, so a pool centred on him reaches further past the right edge than the
  // left, and the two sides need different cuts.
  man->transform().setPosition({0.25f, 1.5f, 0});
  frames(60);
  ASSERT_TRUE(man->dead()) << "the thorns killed him";
  eng::MeshRenderer* r = pool(*man);
  ASSERT_TRUE(r && r->enabled() && r->gameObject().activeInHierarchy());
  eng::Bounds b = r->bounds();
  eng::Bounds spikes = thorns->getComponent<eng::Collider>()->bounds();
  EXPECT_GE(b.min().x, spikes.min().x - 1e-3f) << "spilled through the left wall";
  EXPECT_LE(b.max().x, spikes.max().x + 1e-3f) << "spilled through the right wall";
  // Without a lower bound on the width, a pool shrunk to a speck would pass the two checks above.
  EXPECT_GT(b.size().x, 1.0f) << "fills the pit's width";
  EXPECT_NEAR(b.min().y, spikes.max().y, 0.02f) << "on the thorns, not in the air or under them";
  EXPECT_GE(b.min().z, spikes.min().z - 1e-3f);
  EXPECT_LE(b.max().z, spikes.max().z + 1e-3f);
}

TEST_F(BloodPoolTest, ThePoolIsCutToTheGroundUnderTheHeroOrNotDrawn) {
  struct Case {
    std::string what;
    eng::Vec3 groundCentre, groundSize;  // a box under the hero
    eng::Vec3 hero;                      // his feet
    float yaw;
    bool drawn;
    float left, right;  // the pool's x extent when drawn
  };
  // Uncut, the pool is 1.9 long in x and centred on the hero: at x 1 it runs from 0.05 to 1.95. On
  // the ledge, which ends at x 0, a hero at -0.3 would get -1.25 to 0.65, so the right side is cut
  // to 0.
  const Case cases[] = {
      {"on open ground, at full size",
       {0, -0.5f, 0},
       {10, 1, 1.6f},
       {1, 0, 0},
       90,
       true,
       0.05f,
       1.95f},
      {"at a ledge's edge, not over it",
       {-2, -0.5f, 0},
       {4, 1, 1.6f},
       {-0.3f, 0, 0},
       -90,
       true,
       -1.25f,
       0},
      {"caught in mid-air, nothing close below",
       {0, -0.5f, 0},
       {10, 1, 1.6f},
       {0, 2.5f, 0},
       90,
       false,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last case's ground has to go first, or it could still lie under the next hero.
    for (eng::GameObject* o : engine.roots()) o->destroy();
    frames(1);
    wall("Ground", c.groundCentre, c.groundSize);
    Man* man = hero();
    man->transform().setPosition(c.hero);
    man->transform().setEulerAngles({0, c.yaw, 0});
    frames(1);
    man->Die(true);
    eng::MeshRenderer* r = pool(*man);
    ASSERT_TRUE(r);
    // The renderer exists in both outcomes; a pool that finds no ground is switched off, not
    // removed.
    ASSERT_EQ(r->enabled(), c.drawn);
    if (!c.drawn) continue;
    eng::Bounds b = r->bounds();
    EXPECT_NEAR(b.min().x, c.left, 0.02f);
    EXPECT_NEAR(b.max().x, c.right, 0.02f);
    EXPECT_NEAR(b.min().y, 0, 0.02f) << "flat on the ground's top";
    EXPECT_LT(b.size().y, 0.05f);
    EXPECT_NEAR(b.min().z, -0.8f, 0.02f) << "cut to the ground's front";
    EXPECT_NEAR(b.max().z, 0.8f, 0.02f);
  }
}

TEST_F(BloodPoolTest, EverySkinLaysItsPool) {
  for (int i = 1; i <= 15; ++i) {
    SCOPED_TRACE(i);
    eng::GameObject* skin = place("Man/Man" + std::to_string(i), {i * 3.0f, 0, 0});
    eng::Transform* pool = skin->transform().find("Blood/Pool");
    ASSERT_TRUE(pool);
    EXPECT_TRUE(pool->gameObject().getComponent<BloodPool>());
  }
}

}  // namespace
