/*
 * Checks hinge and cone-twist joints by stepping a scene and measuring where the jointed bodies
 * end up. A joint's fields are set on its component first, and the tests step the scene before
 * they expect active() to be true. The stick figure serves two tests, one falling at once and one
 * switched to ragdoll later, and its gap methods measure how well the joints hold. The other tests
 * cover a joint held to a fixed point in the world and joints that cannot be made.
 */
#include "engine/physics/joint.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/physics_fixture.h"

namespace eng {
namespace {

// A stick figure of three bodies: legs, a torso hinged on them, a head on a cone joint.
struct Figure {
  // Created in the scene's engine and only borrowed here, so the scene must outlive the figure.
  GameObject* legs;
  GameObject* torso;
  GameObject* head;

  explicit Figure(PhysicsScene& s) {
    Engine& e = s.engine();
    GameObject* root = e.createObject("Man");
    // The parts are stacked without gaps: legs from y = 0 to 1, torso from 1 to 1.8, head from 1.8
    // to 2.2. Both joint anchors lie where two parts meet.
    legs = part(e, root, "Legs", {0, 0.5f, 0}, {0.3f, 1, 0.2f});
    torso = part(e, root, "Torso", {0, 1.4f, 0}, {0.4f, 0.8f, 0.2f});
    head = e.createObject("Head", root);
    head->transform().setPosition({0, 2.0f, 0});
    head->addComponent<SphereCollider>()->setRadius(0.2f);
    head->addComponent<Rigidbody>()->setMass(0.5f);
    auto* hip = torso->addComponent<HingeJoint>();
    hip->setConnectedBody(legs->getComponent<Rigidbody>());
    hip->setAnchor({0, -0.4f, 0});  // torso-local: world (0, 1, 0)
    // Turning about z lets the torso swing in the x-y plane, the direction in which the tests push
    // it.
    hip->setAxis({0, 0, 1});
    auto* neck = head->addComponent<ConeTwistJoint>();
    neck->setConnectedBody(torso->getComponent<Rigidbody>());
    neck->setAnchor({0, -0.2f, 0});  // world (0, 1.8, 0)
    neck->setAxis({0, 1, 0});
  }

  static GameObject* part(Engine& e, GameObject* root, std::string name, Vec3 at, Vec3 size) {
    GameObject* go = e.createObject(std::move(name), root);
    go->transform().setPosition(at);
    go->addComponent<BoxCollider>()->setSize(size);
    // The joints look this body up on the finished part, so it has to be there before they are set
    // up.
    go->addComponent<Rigidbody>();
    return go;
  }

  // Gravity and colliders on or off over the whole figure, as a ragdoll switch does.
  void setRagdoll(bool on) {
    // The bodies and joints stay as they are; only gravity and colliders change, so the figure
    // remains connected while it is held.
    for (GameObject* g : {legs, torso, head}) {
      g->getComponent<Rigidbody>()->setUseGravity(on);
      g->getComponent<Collider>()->setEnabled(on);
    }
  }

  // How far apart the two bodies hold each joint's anchor.
  float hipGap() const {
    // Each side turns its own local anchor into a world point. At the start both give (0, 1, 0),
    // so the gap is 0 and grows as the joint is pulled apart. The numbers must follow the sizes
    // and anchors set in the constructor.
    return distance(legs->transform().transformPoint({0, 0.5f, 0}),
                    torso->transform().transformPoint({0, -0.4f, 0}));
  }
  float neckGap() const {
    return distance(torso->transform().transformPoint({0, 0.4f, 0}),
                    head->transform().transformPoint({0, -0.2f, 0}));
  }
};

TEST(Joint, StickFigureCollapsesAndStaysInOnePiece) {
  PhysicsScene s;
  s.ground();
  Figure man(s);
  s.steps(1);
  ASSERT_TRUE(man.torso->getComponent<Joint>()->active());
  ASSERT_TRUE(man.head->getComponent<Joint>()->active());
  // A figure standing exactly upright could stay balanced, so a small turn about the hinge axis
  // starts the fall.
  man.torso->getComponent<Rigidbody>()->setAngularVelocity({0, 0, 1.5f});
  s.steps(200);
  EXPECT_LT(man.head->transform().position().y, 0.8f);
  EXPECT_LT(man.hipGap(), 0.05f);
  EXPECT_LT(man.neckGap(), 0.05f);
}

TEST(Joint, RagdollSwitchedOnLaterCollapses) {
  PhysicsScene s;
  s.ground();
  Figure man(s);
  man.setRagdoll(false);  // held by its animation: no gravity, no colliders
  s.steps(50);
  // One second without gravity must not move the head: the joints alone may not push a resting
  // figure about.
  EXPECT_NEAR(man.head->transform().position().y, 2.0f, 1e-4f);
  man.setRagdoll(true);
  man.torso->getComponent<Rigidbody>()->setAngularVelocity({0, 0, -1.5f});
  s.steps(200);
  EXPECT_LT(man.head->transform().position().y, 0.8f);
  EXPECT_LT(man.hipGap(), 0.05f);
  EXPECT_LT(man.neckGap(), 0.05f);
}

TEST(Joint, HeldToTheWorldWithoutAConnectedBody) {
  PhysicsScene s;
  GameObject* bob = s.box("Bob", {1, 3, 0}, {0.2f, 0.2f, 0.2f});
  auto* hinge = bob->addComponent<HingeJoint>();
  hinge->setAnchor({-1, 0, 0});  // world (0, 3, 0)
  hinge->setAxis({0, 0, 1});
  float lowest = 3;
  // Checked after every step, because the end position alone would show neither a joint that
  // stretched on the way nor how low the bob swung. It starts level with the hinge, 1 unit away,
  // so the bottom of its circle is y = 2.
  for (int i = 0; i < 100; ++i) {
    s.steps(1);
    Vec3 p = bob->transform().position();
    lowest = std::min(lowest, p.y);
    ASSERT_NEAR(distance(p, {0, 3, 0}), 1.0f, 0.02f) << "step " << i;
  }
  EXPECT_LT(lowest, 2.1f);  // swung down through the bottom
  // Losing its body drops the joint; the body coming back brings it back.
  auto* rb = bob->getComponent<Rigidbody>();
  rb->setEnabled(false);
  EXPECT_FALSE(hinge->active());
  rb->setEnabled(true);
  s.steps(1);
  EXPECT_TRUE(hinge->active());
}

TEST(Joint, AJointThatCannotBeMadeSaysWhyOnce) {
  PhysicsScene s;
  LogCapture log;
  GameObject* loose = s.wall("Loose", {0, 0, 0}, Vec3::one());
  loose->addComponent<HingeJoint>();
  GameObject* self = s.box("Self", {3, 0, 0});
  self->addComponent<HingeJoint>()->setConnectedBody(self->getComponent<Rigidbody>());
  s.steps(5);
  // Two lines after five steps: each faulty joint reports its reason once, not at every step.
  EXPECT_EQ(log.lines(), 2);
  EXPECT_TRUE(log.contains("'Loose': its object has no rigid body"));
  EXPECT_TRUE(log.contains("'Self': connected to its own body"));
  EXPECT_FALSE(self->getComponent<Joint>()->active());
}

}  // namespace
}  // namespace eng
