// Bodies made of the colliders of their object and its descendants, added and removed at
// run time.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/physics_fixture.h"

namespace eng {
namespace {

GameObject* piece(Engine& e, GameObject* parent, std::string name, Vec3 local, Vec3 size) {
  GameObject* go = e.createObject(std::move(name), parent);
  go->transform().setLocalPosition(local);
  go->addComponent<BoxCollider>()->setSize(size);
  return go;
}

TEST(Compound, BodyAddedAtRunTimeTakesInChildColliders) {
  PhysicsScene s;
  s.ground();
  Engine& e = s.engine();
  // A drawn line: pieces under a root, static until the line is finished.
  GameObject* line = e.createObject("Line");
  line->transform().setPosition({0, 3, 0});
  GameObject* a = piece(e, line, "A", {0, 0, 0}, {1, 0.2f, 0.2f});
  GameObject* b = piece(e, line, "B", {2, 0, 0}, {3, 0.2f, 0.2f});
  s.steps(10);
  EXPECT_EQ(line->transform().position().y, 3.0f);
  EXPECT_EQ(a->getComponent<Collider>()->attachedRigidbody(), nullptr);

  auto* rb = line->addComponent<Rigidbody>();
  rb->setMass(100);
  EXPECT_EQ(a->getComponent<Collider>()->attachedRigidbody(), rb);
  EXPECT_EQ(b->getComponent<Collider>()->attachedRigidbody(), rb);
  // The centre of mass lies where the volumes put it (1 : 3), not at the first point.
  s.world().syncTransforms();
  EXPECT_NEAR(rb->worldCenterOfMass().x, 1.5f, 1e-4f);
  EXPECT_NEAR(rb->worldCenterOfMass().y, 3.0f, 1e-4f);

  s.steps(30);
  float y = line->transform().position().y;
  EXPECT_LT(y, 2.5f);
  // It falls as one piece: the pieces keep their places on the root.
  EXPECT_EQ(a->transform().localPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(b->transform().localPosition(), (Vec3{2, 0, 0}));
  s.steps(150);
  // Resting flat on the ground, both pieces at the same height.
  EXPECT_NEAR(a->transform().position().y, 0.1f, 0.03f);
  EXPECT_NEAR(b->transform().position().y, 0.1f, 0.03f);
}

TEST(Compound, RemovedBodyLeavesCollidersThatStillBlock) {
  PhysicsScene s;
  GameObject* ground = s.ground();
  GameObject* shelf = s.box("Shelf", {0, 1, 0}, {2, 0.5f, 2});
  s.steps(60);
  float shelfY = shelf->transform().position().y;
  ASSERT_NEAR(shelfY, 0.25f, 0.02f);

  // Frozen in place: the body goes, the collider stays.
  s.engine().destroy(shelf->getComponent<Rigidbody>());
  ground->destroy();
  GameObject* ball = s.ball("Ball", {0, 3, 0}, 0.25f);
  s.steps(100);
  EXPECT_NEAR(shelf->transform().position().y, shelfY, 1e-6f);
  EXPECT_NEAR(ball->transform().position().y, shelfY + 0.25f + 0.25f, 0.02f);
  RaycastHit hit;
  ASSERT_TRUE(s.world().raycast({1.5f, 0.25f, 0}, {-1, 0, 0}, hit));
  EXPECT_EQ(hit.gameObject(), shelf);
  EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST(Compound, ChildCollidersMoveWithTheBodyAndReportToBothObjects) {
  PhysicsScene s;
  s.ground();
  Engine& e = s.engine();
  GameObject* cart = e.createObject("Cart");
  cart->transform().setPosition({0, 2, 0});
  cart->addComponent<Rigidbody>();
  auto* cartRec = cart->addComponent<ContactRecorder>();
  GameObject* left = piece(e, cart, "Left", {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
  GameObject* right = piece(e, cart, "Right", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
  auto* leftRec = left->addComponent<ContactRecorder>();
  s.steps(100);
  EXPECT_NEAR(left->transform().position().y, 0.25f, 0.02f);
  EXPECT_NEAR(right->transform().position().y, 0.25f, 0.02f);
  // The body's object hears about each of its colliders; a child only about its own.
  EXPECT_EQ(cartRec->count("collisionEnter", "Ground"), 2);
  EXPECT_EQ(leftRec->count("collisionEnter", "Ground"), 1);
}

TEST(Compound, ANestedBodyKeepsItsOwnColliders) {
  PhysicsScene s;
  Engine& e = s.engine();
  GameObject* torso = s.box("Torso", {0, 5, 0});
  GameObject* arm = piece(e, torso, "Arm", {1, 0, 0}, {1, 0.2f, 0.2f});
  auto* armBody = arm->addComponent<Rigidbody>();
  GameObject* hand = piece(e, arm, "Hand", {0.6f, 0, 0}, {0.2f, 0.2f, 0.2f});
  EXPECT_EQ(torso->getComponent<Collider>()->attachedRigidbody(), torso->getComponent<Rigidbody>());
  EXPECT_EQ(arm->getComponent<Collider>()->attachedRigidbody(), armBody);
  EXPECT_EQ(hand->getComponent<Collider>()->attachedRigidbody(), armBody);
  // Removing the arm's body hands its colliders to the torso's.
  e.destroy(armBody);
  EXPECT_EQ(hand->getComponent<Collider>()->attachedRigidbody(), torso->getComponent<Rigidbody>());
  // Reparenting the hand away makes it static.
  hand->transform().setParent(nullptr);
  EXPECT_EQ(hand->getComponent<Collider>()->attachedRigidbody(), nullptr);
  s.steps(20);
  EXPECT_NEAR(hand->transform().position().y, 5.0f, 1e-5f);
}

TEST(Compound, TriggerBecomesSolidAtRunTime) {
  PhysicsScene s;
  s.ground();
  GameObject* water = s.triggerBox("Water", {0, 0.5f, 0}, {4, 1, 4});
  auto* waterRec = water->addComponent<ContactRecorder>();
  GameObject* first = s.ball("First", {0, 3, 0}, 0.25f);
  s.steps(100);
  EXPECT_NEAR(first->transform().position().y, 0.25f, 0.02f);  // fell through to the floor
  EXPECT_EQ(waterRec->count("triggerEnter", "First"), 1);

  // Ice: the same volume now holds what lands on it; the ball inside has left the trigger.
  water->getComponent<Collider>()->setIsTrigger(false);
  GameObject* second = s.ball("Second", {1, 3, 1}, 0.25f);
  s.steps(100);
  EXPECT_NEAR(second->transform().position().y, 1.25f, 0.02f);
  EXPECT_EQ(waterRec->count("triggerExit", "First"), 1);
  EXPECT_EQ(waterRec->count("collisionEnter", "Second"), 1);
}

TEST(Compound, BulletMadeOnlyOfTriggersStillFlies) {
  PhysicsScene s;
  GameObject* bullet = s.engine().createObject("Bullet");
  auto* trig = bullet->addComponent<SphereCollider>();
  trig->setRadius(0.1f);
  trig->setIsTrigger(true);
  auto* rb = bullet->addComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->setVelocity({10, 0, 0});
  s.steps(10);
  EXPECT_NEAR(bullet->transform().position().x, 2.0f, 1e-4f);
  // Its trigger went along: a ray finds it there.
  RaycastHit hit;
  ASSERT_TRUE(s.world().raycast({2, 2, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, trig);
  EXPECT_EQ(hit.rigidbody, rb);
}

TEST(Compound, ScaledObjectsResizeTheirBody) {
  PhysicsScene s;
  s.ground();
  GameObject* box = s.box("Box", {0, 1, 0});
  s.steps(60);
  ASSERT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  for (int i = 0; i < 20; ++i) {
    box->transform().setLocalScale(box->transform().localScale() * 0.97f);
    s.frames(1);
  }
  s.steps(30);
  float sy = box->transform().localScale().y;
  EXPECT_LT(sy, 0.6f);
  EXPECT_NEAR(box->transform().position().y, 0.5f * sy, 0.02f);
}

TEST(Compound, ObjectsMadeBeforeThePhysicsWorldJoinIt) {
  Engine e;
  GameObject* box = e.createObject("Box");
  box->transform().setPosition({0, 5, 0});
  box->addComponent<BoxCollider>();
  box->addComponent<Rigidbody>();
  GameObject* off = e.createObject("Off");
  off->addComponent<BoxCollider>()->setEnabled(false);
  PhysicsWorld& w = *PhysicsWorld::install(e);
  EXPECT_EQ(w.bodyCount(), 1);
  EXPECT_EQ(w.colliderCount(), 1);
  for (int i = 0; i < 10; ++i) e.step(kFixedStepTicks);
  EXPECT_LT(box->transform().position().y, 5.0f);
}

}  // namespace
}  // namespace eng
