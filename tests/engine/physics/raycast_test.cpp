/*
 * Casts rays into small scenes and checks which collider is reported, at what distance, and which
 * are passed over because of a mask, a trigger setting or a start inside them. Most rays run from
 * the origin along x, so the expected distance is the target's centre minus its half-width.
 * Several tests change an object between two rays without a step, because a query has to see the
 * current state and not that of the last step. The final test needs no rays: it compares collider
 * bounds with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/physics_fixture.h"

namespace eng {
namespace {

constexpr Vec3 kRight{1, 0, 0};

TEST(Raycast, MaskedLayersDoNotStopTheRay) {
  PhysicsScene s;
  // Its near face is at 1.75, in front of the crate's at 4.5, so the crate can be hit only if the
  // coin is left out.
  GameObject* coin = s.triggerBox("Coin", {2, 0, 0}, {0.5f, 0.5f, 0.5f}, "MONEY");
  GameObject* crate = s.wall("Crate", {5, 0, 0}, Vec3::one());
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(s.engine(), {0, 0, 0}, kRight, hit));
  EXPECT_EQ(hit.gameObject(), coin);
  ASSERT_TRUE(Physics::raycast(s.engine(), {0, 0, 0}, kRight, hit, Physics::kInfinity,
                               Physics::allBut(s.engine(), {"MONEY"})));
  EXPECT_EQ(hit.gameObject(), crate);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // Moving the coin to another layer takes effect for the next ray.
  coin->setLayer(0);
  ASSERT_TRUE(Physics::raycast(s.engine(), {0, 0, 0}, kRight, hit, Physics::kInfinity,
                               Physics::allBut(s.engine(), {"MONEY"})));
  EXPECT_EQ(hit.gameObject(), coin);
}

TEST(Raycast, LimitsAndBadRays) {
  PhysicsScene s;
  s.wall("Crate", {5, 0, 0}, Vec3::one());
  RaycastHit hit;
  // The near face is at 5 - 0.5 = 4.5; the two limits lie just short of it and just beyond it.
  EXPECT_FALSE(s.world().raycast({0, 0, 0}, kRight, hit, 4.4f));
  EXPECT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit, 4.6f));
  EXPECT_TRUE(s.world().raycast({0, 0, 0}, {7, 0, 0}, hit));  // any length of direction
  // Distance is in world units whatever the direction's length: counted in multiples of (7, 0, 0)
  // it would be about 0.64.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  // A ray without a direction, with a NaN start or with a negative limit finds nothing and returns
  // false.
  EXPECT_FALSE(s.world().raycast({0, 0, 0}, {0, 0, 0}, hit));
  EXPECT_FALSE(s.world().raycast({NAN, 0, 0}, kRight, hit));
  EXPECT_FALSE(s.world().raycast({0, 0, 0}, kRight, hit, -1));
  // A mask of 0 contains no layer, so nothing can match.
  EXPECT_FALSE(s.world().raycast({0, 0, 0}, kRight, hit, Physics::kInfinity, 0));
  EXPECT_FALSE(s.world().raycast({0, 0, 0}, {-1, 0, 0}, hit));
  // Far away, an unlimited ray still reaches.
  s.wall("Far", {0, 0, 900}, Vec3::one());
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The tolerance is wider here because neighbouring floats near 900 are already about 0.00006
  // apart.
  EXPECT_NEAR(hit.distance, 899.5f, 1e-2f);
}

TEST(Raycast, APoseThatIsNotANumberIsRefused) {
  PhysicsScene s;
  s.ground();
  GameObject* wall = s.wall("Wall", {5, 0.5f, 0}, Vec3::one());
  GameObject* box = s.box("Box", {0, 0.5f, 0});
  // Stepped first, so that physics has a good pose to keep when the bad ones arrive.
  s.steps(5);
  LogCapture log;
  wall->transform().setPosition({NAN, 0, 0});
  box->transform().setPosition({0, NAN, 0});
  s.steps(5);
  // One line for each object over five steps, not one for each step.
  EXPECT_EQ(log.lines(), 2);
  EXPECT_TRUE(log.contains("'Wall'"));
  // Both stay where they were for physics; rays and steps go on.
  RaycastHit hit;
  // From x = 10 the wall's far face at 5.5 is 4.5 away, within the limit of 6, so the wall must
  // still stand at x = 5.
  ASSERT_TRUE(s.world().raycast({10, 0.5f, 0}, {-1, 0, 0}, hit, 6.0f));
  EXPECT_EQ(hit.gameObject(), wall);
  EXPECT_TRUE(s.world().raycast({0, 3, 0}, {0, -1, 0}, hit));
  // A valid pose is accepted again after a refused one: the box drops from 2 and comes to rest at
  // its half-height.
  box->transform().setPosition({0, 2, 0});
  s.steps(50);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(log.lines(), 2);
}

TEST(Raycast, AllHitsNearestFirstTiesInCreationOrder) {
  PhysicsScene s;
  // Created out of order on purpose: with the farthest first, a list in creation order would fail.
  GameObject* c9 = s.wall("Nine", {9, 0, 0}, Vec3::one());
  GameObject* c3 = s.wall("Three", {3, 0, 0}, Vec3::one());
  // SixA and SixB fill the same space and are hit at the same distance, so only creation order can
  // tell them apart.
  GameObject* c6a = s.wall("SixA", {6, 0, 0}, Vec3::one());
  GameObject* c6b = s.wall("SixB", {6, 0, 0}, Vec3::one());
  std::vector<RaycastHit> hits = s.world().raycastAll({0, 0, 0}, kRight);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].gameObject(), c3);
  EXPECT_EQ(hits[1].gameObject(), c6a);
  EXPECT_EQ(hits[2].gameObject(), c6b);
  EXPECT_EQ(hits[3].gameObject(), c9);
  EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4f);
  EXPECT_NEAR(hits[3].distance, 8.5f, 1e-4f);
  // The near faces are at 2.5, 5.5, 5.5 and 8.5, so a limit of 7 keeps three.
  EXPECT_EQ(s.world().raycastAll({0, 0, 0}, kRight, 7.0f).size(), 3u);
  EXPECT_TRUE(s.world().raycastAll({0, 5, 0}, kRight).empty());
}

TEST(Raycast, ARayStartingInsideAColliderSkipsIt) {
  PhysicsScene s;
  GameObject* held = s.box("Held", {0, 0, 0}, {2, 2, 2});
  GameObject* wall = s.wall("Wall", {5, 0, 0}, Vec3::one());
  RaycastHit hit;
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit));
  EXPECT_EQ(hit.gameObject(), wall);
  // Per collider: another collider of the same body further along still counts.
  GameObject* tip = s.engine().createObject("Tip", held);
  // The tip's near face is at 3 - 0.25 = 2.75, in front of the wall. As a child without a body of
  // its own it belongs to the body of the box that the ray starts in.
  tip->transform().setLocalPosition({3, 0, 0});
  tip->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit));
  EXPECT_EQ(hit.gameObject(), tip);
  EXPECT_EQ(hit.rigidbody, held->getComponent<Rigidbody>());
  EXPECT_NEAR(hit.distance, 2.75f, 1e-4f);
  // The same goes for spheres and capsules; from outside they are hit.
  GameObject* round = s.engine().createObject("Round");
  round->transform().setPosition({0, 20, 0});
  round->addComponent<CapsuleCollider>();
  // The capsule reaches from y = 19 to 21. The start at 20.9 is 0.4 from the centre of its upper
  // cap, within the radius of 0.5, so the ray leaves it without a hit.
  EXPECT_FALSE(s.world().raycast({0, 20.9f, 0}, {0, 1, 0}, hit));
  ASSERT_TRUE(s.world().raycast({0, 25, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), round);
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
}

TEST(Raycast, RaysHitTriggersUnlessTold) {
  PhysicsScene s;
  GameObject* water = s.triggerBox("Water", {3, 0, 0}, Vec3::one(), "Water");
  GameObject* wall = s.wall("Wall", {6, 0, 0}, Vec3::one());
  RaycastHit hit;
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit));
  EXPECT_EQ(hit.gameObject(), water);
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit, Physics::kInfinity, Physics::kAllLayers,
                                QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject(), wall);
  // Changes what a ray does when it says nothing about triggers; raycastAll follows the same
  // setting.
  s.world().setQueriesHitTriggers(false);
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit));
  EXPECT_EQ(hit.gameObject(), wall);
  EXPECT_EQ(s.world().raycastAll({0, 0, 0}, kRight).size(), 1u);
  // A choice given with the call wins over the world's setting.
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit, Physics::kInfinity, Physics::kAllLayers,
                                QueryTriggers::Collide));
  EXPECT_EQ(hit.gameObject(), water);
}

TEST(Raycast, SeesChangesMadeEarlierInTheFrame) {
  PhysicsScene s;
  GameObject* box = s.box("Box", {3, 0, 0}, {2, 2, 2});
  box->getComponent<Rigidbody>()->setUseGravity(false);
  // Lets physics take in the box first, so the rays below test later changes and not the first
  // set-up.
  s.steps(1);
  RaycastHit hit;
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit));
  EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
  // Shrunk, with no step in between.
  box->transform().setLocalScale({0.5f, 0.5f, 0.5f});
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  // At y = 0.8 this ray would have hit the box at its old half-height of 1; at 0.5 it passes
  // above.
  EXPECT_FALSE(s.world().raycast({0, 0.8f, 0}, kRight, hit));
  // Moved.
  box->transform().setPosition({4, 0, 0});
  ASSERT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
  // Disabled: gone at once; enabled again: back.
  auto* col = box->getComponent<Collider>();
  col->setEnabled(false);
  EXPECT_FALSE(s.world().raycast({0, 0, 0}, kRight, hit));
  col->setEnabled(true);
  EXPECT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit));
  // An inactive object's colliders leave too, and so do a destroyed object's.
  box->setActive(false);
  EXPECT_FALSE(s.world().raycast({0, 0, 0}, kRight, hit));
  box->setActive(true);
  EXPECT_TRUE(s.world().raycast({0, 0, 0}, kRight, hit));
  // The pointer is dead after this, so the last check reads only the ray's result.
  box->destroy();
  EXPECT_FALSE(s.world().raycast({0, 0, 0}, kRight, hit));
}

TEST(Raycast, SeesWhereTheSolverPutABody) {
  PhysicsScene s;
  GameObject* lift = s.box("Lift", {0, 0, 0}, {4, 0.5f, 4});
  lift->getComponent<Rigidbody>()->setIsKinematic(true);
  GameObject* crate = s.box("Crate", {0, 0.75f, 0});
  s.steps(30);
  // One sharp push up: the crate is thrown, not moved along a path the step predicted.
  lift->transform().setPosition({0, 0.5f, 0});
  s.steps(1);
  float top = crate->transform().position().y + 0.5f;
  // At rest the crate's top was at 0.75 + 0.5 = 1.25, so a value above 1.6 proves that the push
  // moved it within this one step.
  ASSERT_GT(top, 1.6f);
  RaycastHit hit;
  // The ray passes just below the new top, above y = 1.5, where the crate's old pose did not
  // reach. It hits only if the query uses the pose the step ended with.
  ASSERT_TRUE(s.world().raycast({-5, top - 0.1f, 0}, kRight, hit));
  EXPECT_EQ(hit.gameObject(), crate);
}

TEST(Raycast, PerColliderLayersInsideACompound) {
  PhysicsScene s;
  Engine& e = s.engine();
  GameObject* body = s.box("Body", {0, 0, 0});
  body->getComponent<Rigidbody>()->setUseGravity(false);
  GameObject* money = e.createObject("Money", body);
  money->setLayer(s.layer("MONEY"));
  money->transform().setLocalPosition({0, 3, 0});
  money->addComponent<BoxCollider>();
  RaycastHit hit;
  // A ray through the money child alone, masked out, misses the whole body.
  EXPECT_FALSE(s.world().raycast({-5, 3, 0}, kRight, hit, Physics::kInfinity,
                                 Physics::allBut(e, {"MONEY"})));
  ASSERT_TRUE(s.world().raycast({-5, 3, 0}, kRight, hit));
  EXPECT_EQ(hit.gameObject(), money);
  // The same mask leaves the body's own collider in place: filtering goes by the layer of each
  // collider's object, not by the body they share.
  ASSERT_TRUE(s.world().raycast({-5, 0, 0}, kRight, hit, Physics::kInfinity,
                                Physics::allBut(e, {"MONEY"})));
  EXPECT_EQ(hit.gameObject(), body);
}

TEST(Collider, BoundsFollowPoseAndScale) {
  PhysicsScene s;
  Engine& e = s.engine();
  GameObject* box = e.createObject("Box");
  box->transform().setPosition({1, 2, 3});
  // A square of half-side 1 turned by 45 degrees reaches √2 along x and y, while z, the axis it
  // turns about, keeps 1.
  box->transform().setEulerAngles({0, 0, 45});
  auto* bc = box->addComponent<BoxCollider>();
  bc->setSize({2, 2, 2});
  Bounds b = bc->bounds();
  EXPECT_NEAR(b.center.x, 1, 1e-5f);
  EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(b.extents.y, std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(b.extents.z, 1, 1e-4f);
  bc->setCenter({1, 0, 0});  // in local, scaled space
  box->transform().setEulerAngles({0, 0, 0});
  box->transform().setLocalScale({2, 1, 1});
  b = bc->bounds();
  // The offset is scaled before it is added: 1 + 1 × 2 = 3. The half-width doubles from 1 to 2 in
  // the same way.
  EXPECT_NEAR(b.center.x, 3, 1e-5f);
  EXPECT_NEAR(b.extents.x, 2, 1e-5f);
  // Disabled, it still reports where it would be.
  bc->setEnabled(false);
  EXPECT_NEAR(bc->bounds().extents.x, 2, 1e-5f);

  GameObject* man = e.createObject("Man");
  man->transform().setLocalScale({1, 2, 3});
  auto* cap = man->addComponent<CapsuleCollider>();  // radius 0.5, height 2, along y
  b = cap->bounds();
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);  // height × 2 / 2
  EXPECT_NEAR(b.extents.x, 1.5f, 1e-5f);  // radius × the larger cross scale
  auto* ball = e.createObject("Ball")->addComponent<SphereCollider>();
  // A sphere stays round and takes the largest scale by size, ignoring the sign: 0.5 × 3 = 1.5 on
  // every axis.
  ball->transform().setLocalScale({1, -3, 2});
  EXPECT_NEAR(ball->bounds().extents.z, 1.5f, 1e-5f);
  auto* cyl = e.createObject("Cyl")->addComponent<CylinderCollider>();
  // Lying along x, the default cylinder reaches half its height of 2 that way and its radius of
  // 0.5 across.
  cyl->setDirection(Axis::X);
  EXPECT_NEAR(cyl->bounds().extents.x, 1.0f, 1e-5f);
  EXPECT_NEAR(cyl->bounds().extents.y, 0.5f, 1e-5f);
  EXPECT_TRUE(cyl->containsPoint({0.95f, 0.4f, 0}));
  EXPECT_FALSE(cyl->containsPoint({1.05f, 0, 0}));
  // Inside the bounds, since 0.4 is below 0.5 on both axes, but about 0.57 from the cylinder's
  // axis and so outside its round section.
  EXPECT_FALSE(cyl->containsPoint({0, 0.4f, 0.4f}));
}

}  // namespace
}  // namespace eng
