#include "game/actors/water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/mesh_renderer.h"
#include "game/actors/enemy1.h"
#include "game/actors/man.h"
#include "tests/game/actors/actor_fixture.h"

namespace {

using game::test::ActorTest;

class WaterTest : public ActorTest {
 protected:
  // A basin on the floor with the shipped pool in it, scaled 4 x 2 x 2: the surface is at
  // y = 2, the pool spans x -2..2.
  Water* pool() {
    floor();
    wall("WallL", {-2.25f, 1.5f, 0}, {0.5f, 3, 4});
    wall("WallR", {2.25f, 1.5f, 0}, {0.5f, 3, 4});
    eng::GameObject* go = place("Level/Water", {0, 1, 0});
    go->transform().setLocalScale({4, 2, 2});
    return go->getComponent<Water>();
  }
  // A unit-sized box scaled to `size`, as the float force expects.
  eng::GameObject* box(std::string name, eng::Vec3 at, float size = 0.8f) {
    eng::GameObject* go = engine.createObject(std::move(name));
    go->transform().setPosition(at);
    go->transform().setLocalScale({size, size, size});
    go->addComponent<eng::BoxCollider>();
    auto* rb = go->addComponent<eng::Rigidbody>();
    rb->setConstraints(eng::RigidbodyConstraints::FreezePositionZ |
                       eng::RigidbodyConstraints::FreezeRotation);
    return go;
  }
  size_t entries(const Water& w, const eng::Rigidbody* rb) const {
    return static_cast<size_t>(std::count_if(w.objInWater.begin(), w.objInWater.end(),
                                             [rb](const auto& r) { return r.get() == rb; }));
  }
};

TEST_F(WaterTest, TheFloatForceGrowsWithDepthAndThePoolsHorizontalSize) {
  // A pool scaled 4 x 1 x 2 with its surface at y = 0.5; the bodies sit beside it, weightless,
  // so one step's change of speed is the force over the mass (0.02 s, mass 1).
  eng::GameObject* go = place("Level/Water", {0, 0, 0});
  go->transform().setLocalScale({4, 1, 2});
  Water* w = go->getComponent<Water>();
  struct Case {
    float bottomBelowSurface;
    float force;
  };
  std::vector<Case> cases = {{0.3f, 23.544f}, {1.0f, 78.48f}, {2.5f, 78.48f}, {0, 0}, {-0.4f, 0}};
  std::vector<eng::Rigidbody*> bodies;
  float x = 10;
  for (Case c : cases) {
    eng::GameObject* b = box("Cube", {x, 0.5f - c.bottomBelowSurface + 0.5f, 0}, 1);
    x += 3;
    auto* rb = b->getComponent<eng::Rigidbody>();
    rb->setUseGravity(false);
    bodies.push_back(rb);
  }
  frames(1);
  for (eng::Rigidbody* rb : bodies) rb->setVelocity({0, 0, 0});
  // Push in the physics-step hook, as the pool does.
  struct Pusher : eng::Component {
    Pusher() { setHooks(kFixedUpdate); }
    void fixedUpdate() override {
      if (!done)
        for (eng::Rigidbody* rb : *bodies) water->calFloatage(*rb);
      done = true;
    }
    Water* water = nullptr;
    std::vector<eng::Rigidbody*>* bodies = nullptr;
    bool done = false;
  };
  auto* p = engine.createObject("Pusher")->addComponent<Pusher>();
  p->water = w;
  p->bodies = &bodies;
  int64_t steps = world->stepCount();
  while (world->stepCount() == steps) frames(1);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_NEAR(bodies[i]->velocity().y, cases[i].force * 0.02f, 1e-4f)
        << "bottom " << cases[i].bottomBelowSurface << " below the surface";
}

TEST_F(WaterTest, ACrateComesToRestAtAStableDepth) {
  Water* w = pool();
  eng::GameObject* crate = box("Crate", {0, 3.5f, 0});
  std::vector<float> ys;
  for (int i = 0; i < 600; ++i) {
    frames(1);
    ys.push_back(crate->transform().position().y);
  }
  ASSERT_EQ(entries(*w, crate->getComponent<eng::Rigidbody>()), 1u);
  // Weight 9.81 balances depth × 4 × 9.81 × 2 at a depth of 0.125: the centre rests at
  // 2 - 0.125 + 0.4.
  EXPECT_NEAR(ys.back(), 2.275f, 0.01f);
  auto swing = [&](int from, int to) {
    auto [lo, hi] = std::minmax_element(ys.begin() + from, ys.begin() + to);
    return *hi - *lo;
  };
  // No oscillation that grows: each later second swings less than the first in the water.
  float early = swing(60, 120);
  for (int s = 2; s < 10; ++s) EXPECT_LE(swing(s * 60, s * 60 + 60), early + 1e-4f) << s;
  EXPECT_LT(swing(480, 600), 0.005f);
  EXPECT_FLOAT_EQ(crate->getComponent<eng::Rigidbody>()->drag(), 5.0f);
}

TEST_F(WaterTest, EachColliderOfABodyCountsAndLeavingPutsTheDragBackToZero) {
  Water* w = pool();
  eng::GameObject* twin = box("Twin", {0, 1.2f, 0});
  twin->addComponent<eng::BoxCollider>()->setCenter({0, 0.3f, 0});
  auto* rb = twin->getComponent<eng::Rigidbody>();
  rb->setDrag(2);
  // A body with one collider on a child: only colliders on the body's own object count.
  eng::GameObject* limbed = box("Limbed", {1, 1.2f, 0});
  engine.createObject("Limb", limbed)->addComponent<eng::SphereCollider>();
  frames(2);
  EXPECT_EQ(entries(*w, rb), 2u);
  EXPECT_EQ(entries(*w, limbed->getComponent<eng::Rigidbody>()), 1u);
  frames(1);
  EXPECT_FLOAT_EQ(rb->drag(), 5.0f);

  // Lifted out by hand, as the move tool does: each collider that leaves takes one entry.
  rb->setUseGravity(false);
  twin->transform().setPosition({0, 6, 0});
  rb->setVelocity({0, 0, 0});
  frames(2);
  EXPECT_EQ(entries(*w, rb), 0u);
  EXPECT_FLOAT_EQ(rb->drag(), 0.0f) << "not the 2 it had before";
}

TEST_F(WaterTest, TheHeroDrownsAtFirstTouchAndAGuardDiesAndFloats) {
  Water* w = pool();
  Man* man = hero(-1);
  man->transform().setPosition({-1, 2.3f, 0});
  eng::GameObject* guardObj = place("Level/Enemy1", {1, 3.5f, 0});
  guardObj->transform().setEulerAngles({0, -90, 0});  // facing left
  Enemy1* guard = guardObj->getComponent<Enemy1>();
  guard->shooted = true;  // it would see the hero fall beside it
  eng::GameObject* spring = place("Level/Spring", {0, 0.5f, 0});
  frames(20);
  EXPECT_TRUE(man->dead());
  EXPECT_TRUE(man->blood->activeSelf());
  EXPECT_EQ(entries(*w, man->getComponent<eng::Rigidbody>()), 0u);
  EXPECT_EQ(entries(*w, spring->getComponent<eng::Rigidbody>()), 0u) << "springs are ignored";

  frames(400);
  EXPECT_TRUE(guard->isDead);
  EXPECT_TRUE(guard->blood->activeSelf());
  auto* body = guard->getComponent<eng::Rigidbody>();
  ASSERT_TRUE(body) << "the remains keep their body";
  EXPECT_EQ(entries(*w, body), 1u);
  // Afloat: resting with its middle just above the surface, not sunk to the basin's floor.
  float y = guardObj->transform().position().y;
  EXPECT_GT(y, 2.0f);
  EXPECT_LT(y, 2.6f);
  EXPECT_NEAR(body->velocity().y, 0, 0.05f);
  // Limp: tipped over face first, not standing upright in the water, and still.
  eng::Vec3 up = guardObj->transform().up();
  EXPECT_LT(up.y, 0.5f) << "more than 60 degrees off upright";
  EXPECT_LT(up.x, 0) << "fell the way it faced";
  EXPECT_NEAR(body->angularVelocity().z, 0, 0.05f);
  EXPECT_NEAR(up.z, 0, 1e-3f) << "stays in the play plane";

  // Lifted out and dropped back, the remains float again without dying a second time.
  size_t buzzes = vibrator.durations().size();
  guardObj->transform().setPosition({1, 4.5f, 0});
  body->setVelocity({0, 0, 0});
  frames(240);
  EXPECT_EQ(entries(*w, body), 1u);
  EXPECT_EQ(vibrator.durations().size(), buzzes);
  EXPECT_GT(guardObj->transform().position().y, 2.0f);
}

TEST_F(WaterTest, FreezingTurnsThePoolSolidOnceAndFixesWhatFloats) {
  Water* w = pool();
  eng::GameObject* crate = box("Crate", {-1, 3, 0});
  frames(300);
  eng::Vec3 held = crate->transform().position();
  w->toIce();
  auto* renderer = w->getComponent<eng::MeshRenderer>();
  const eng::Material* ice = renderer->sharedMaterial();
  EXPECT_EQ(ice, w->iceMat.value.get());
  EXPECT_FALSE(w->getComponent<eng::Collider>()->isTrigger());
  w->toIce();  // the tool repeats it on every drag
  EXPECT_EQ(renderer->sharedMaterial(), ice);
  EXPECT_EQ(crate->getComponent<eng::Rigidbody>(), nullptr);
  EXPECT_EQ(w->objInWater.size(), 1u) << "the list is kept";

  // A crate dropped later rests on the ice; the held one has not moved.
  eng::GameObject* later = box("Later", {1, 4, 0});
  frames(120);
  EXPECT_NEAR(later->transform().position().y, 2.4f, 0.05f);
  EXPECT_EQ(crate->transform().position(), held);
}

TEST_F(WaterTest, FreezingAnEmptyPoolOnlyChangesItsLookAndMakesItSolid) {
  Water* w = pool();
  frames(1);
  w->toIce();
  EXPECT_TRUE(w->isIce);
  EXPECT_FALSE(w->getComponent<eng::Collider>()->isTrigger());
  EXPECT_TRUE(w->objInWater.empty());
}

}  // namespace
