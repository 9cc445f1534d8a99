// Bodies made of the colliders of their object and its descendants, added and removed at
// run time.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/large_compound.h"
#include "engine/physics/physics.h"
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

// A body of thousands of parts is built its own way; its mass properties must be the ones
// Bullet would have found for the same parts.
TEST(Compound, LargeBodyMassPropertiesMatchBullets) {
  using physics_detail::CompoundPart;
  btBoxShape bar(btVector3(0.3f, 0.05f, 0.05f));
  btCylinderShapeZ joint(btVector3(0.05f, 0.05f, 0.1f));
  struct Case {
    const char* name;
    int parts;
    float wave;  // y amplitude along the row
    float turn;  // rotation of each part about z, radians per part
  };
  const std::array<Case, 3> cases{{{"straight row", 200, 0, 0},
                                   {"wavy line of bars and joints", 600, 0.8f, 0.05f},
                                   {"tight coil", 129, 2.0f, 0.4f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CompoundPart> parts;
    std::vector<btScalar> masses;
    btCompoundShape reference(true, c.parts);
    for (int i = 0; i < c.parts; ++i) {
      float x = -4.0f + 8.0f * static_cast<float>(i) / static_cast<float>(c.parts);
      btTransform t(btQuaternion(btVector3(0, 0, 1), c.turn * static_cast<float>(i)),
                    btVector3(x, c.wave * std::sin(3.0f * x), 0.01f * static_cast<float>(i % 3)));
      btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&bar) : &joint;
      btScalar m = i % 2 ? 0.3f : 0.1f;
      parts.push_back({t, shape, m});
      masses.push_back(m);
      reference.addChildShape(t, shape);
    }
    btTransform want, got;
    btVector3 wantInertia, gotInertia;
    reference.calculatePrincipalAxisTransform(masses.data(), want, wantInertia);
    physics_detail::principalAxes(parts, got, gotInertia);
    EXPECT_NEAR((got.getOrigin() - want.getOrigin()).length(), 0.0f, 1e-4f);
    std::array<float, 3> a{gotInertia.x(), gotInertia.y(), gotInertia.z()};
    std::array<float, 3> b{wantInertia.x(), wantInertia.y(), wantInertia.z()};
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-3f * b[2]) << "axis " << k;

    // Every child sits where its part was, seen from the centre-of-mass frame.
    auto built = physics_detail::buildLargeCompound(parts, got);
    ASSERT_EQ(built->getNumChildShapes(), c.parts);
    ASSERT_NE(built->getDynamicAabbTree(), nullptr);
    EXPECT_EQ(built->getDynamicAabbTree()->m_leaves, c.parts);
    for (int i = 0; i < c.parts; i += 37) {
      btVector3 at = got * built->getChildTransform(i).getOrigin();
      EXPECT_NEAR((at - parts[static_cast<size_t>(i)].pose.getOrigin()).length(), 0.0f, 1e-4f);
    }
    // Its box is the one Bullet gives the same children.
    btCompoundShape same(false, c.parts);
    for (const CompoundPart& p : parts) same.addChildShape(got.inverse() * p.pose, p.shape);
    btVector3 wantMin, wantMax, gotMin, gotMax;
    same.getAabb(btTransform::getIdentity(), wantMin, wantMax);
    built->getAabb(btTransform::getIdentity(), gotMin, gotMax);
    EXPECT_NEAR((gotMin - wantMin).length(), 0.0f, 1e-3f);
    EXPECT_NEAR((gotMax - wantMax).length(), 0.0f, 1e-3f);
    // Each child's leaf names it, holds its box and lies inside the root.
    const btDbvtVolume& root = built->getDynamicAabbTree()->m_root->volume;
    for (int i = 0; i < c.parts; ++i) {
      const btDbvtNode* leaf = built->getChildList()[i].m_node;
      ASSERT_NE(leaf, nullptr) << "child " << i;
      EXPECT_TRUE(leaf->isleaf());
      EXPECT_EQ(leaf->dataAsInt, i);
      btVector3 mn, mx;
      built->getChildShape(i)->getAabb(built->getChildTransform(i), mn, mx);
      EXPECT_TRUE(leaf->volume.Contain(btDbvtVolume::FromMM(mn, mx))) << "child " << i;
      EXPECT_TRUE(root.Contain(leaf->volume)) << "child " << i;
    }
  }
}

// A drawn line of many pieces: static while drawn, one body when finished. Rays find each
// piece through the body's tree, and what rested on the static pieces rides the body.
TEST(Compound, ALargeLineBecomesOneBodyThatRaysAndContactsSee) {
  PhysicsScene s;
  s.ground();
  Engine& e = s.engine();
  GameObject* line = e.createObject("Line");
  line->transform().setPosition({0, 3, 0});
  // More pieces than one sync retires, so some stay in the broadphase while the body steps.
  constexpr int kPieces = 1000;
  std::vector<GameObject*> pieces;
  for (int i = 0; i < kPieces; ++i)
    pieces.push_back(piece(e, line, fmt::format("P{}", i),
                           {-12.0f + 24.0f * static_cast<float>(i) / kPieces, 0, 0},
                           {0.02f, 0.2f, 0.5f}));
  GameObject* crate = s.box("Crate", {-4.0f, 3.6f, 0}, {0.8f, 1, 0.4f});
  s.steps(60);
  ASSERT_NEAR(crate->transform().position().y, 3.6f, 0.03f);  // resting on the static line

  auto* rb = line->addComponent<Rigidbody>();
  rb->setMass(100);
  s.world().syncTransforms();
  for (int i = 0; i < kPieces; i += 37) {
    // From below: the crate lies on top of some of them.
    Vec3 under = pieces[static_cast<size_t>(i)]->transform().position() - Vec3{0, 0.5f, 0};
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(e, under, {0, 1, 0}, hit, 1.0f)) << "piece " << i;
    EXPECT_EQ(hit.gameObject(), pieces[static_cast<size_t>(i)]) << "piece " << i;
    EXPECT_EQ(hit.rigidbody, rb);
  }

  s.steps(150);
  // The line lies on the ground and the crate on the line, never left hanging where the
  // static pieces were.
  EXPECT_NEAR(pieces[0]->transform().position().y, 0.1f, 0.03f);
  EXPECT_NEAR(pieces[kPieces - 1]->transform().position().y, 0.1f, 0.03f);
  EXPECT_NEAR(crate->transform().position().y, 0.2f + 0.5f, 0.05f);
}

}  // namespace
}  // namespace eng
