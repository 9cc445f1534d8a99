#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "tests/support/physics_fixture.h"

namespace eng {
namespace {

// Zeroes its body's velocities at every physics step, as a dragging tool does.
class HoldStill : public Component {
 public:
  void fixedUpdate() override {
    auto* rb = getComponent<Rigidbody>();
    rb->setVelocity({});
    rb->setAngularVelocity({});
  }
};

// Moves its object by `velocity` every frame (as a tween does) or every physics step.
class Slide : public Component {
 public:
  Vec3 velocity;
  bool perStep = false;
  void update() override {
    if (!perStep) move();
  }
  void fixedUpdate() override {
    if (perStep) move();
  }

 private:
  void move() {
    transform().setPosition(transform().position() + velocity * engine().time().deltaTime());
  }
};

TEST(Rigidbody, FallingBoxComesToRestOnTheGround) {
  PhysicsScene s;
  s.ground();
  GameObject* box = s.box("Box", {0, 3, 0});
  auto* rec = box->addComponent<ContactRecorder>();
  s.steps(150);
  auto* rb = box->getComponent<Rigidbody>();
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  EXPECT_LT(rb->velocity().length(), 0.02f);
  EXPECT_EQ(rec->count("collisionEnter", "Ground"), 1);
  EXPECT_EQ(rec->count("collisionExit", "Ground"), 0);
  EXPECT_GT(rec->count("collisionStay", "Ground"), 100);
}

TEST(Rigidbody, BodiesNeverSleep) {
  PhysicsScene s;
  GameObject* ground = s.ground();
  // One floats at rest in the air, one rests on the ground; 5 s is well past any sleep timer.
  GameObject* floater = s.box("Floater", {5, 3, 0});
  floater->getComponent<Rigidbody>()->setUseGravity(false);
  GameObject* rester = s.box("Rester", {0, 0.5f, 0});
  s.steps(250);
  ASSERT_NEAR(floater->transform().position().x, 5.0f, 1e-5f);

  floater->getComponent<Rigidbody>()->setVelocity({1, 0, 0});
  s.steps(50);
  EXPECT_NEAR(floater->transform().position().x, 6.0f, 1e-3f);

  // Taking the ground away takes effect for the body resting on it.
  float restY = rester->transform().position().y;
  ground->destroy();
  s.steps(25);
  EXPECT_LT(rester->transform().position().y, restY - 0.5f);
}

TEST(Rigidbody, WaterDragDividesTheVelocityEachStep) {
  PhysicsScene s;
  GameObject* box = s.box("Box", {0, 0, 0});
  auto* rb = box->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->setDrag(5);
  rb->setVelocity({10, 0, 0});
  s.steps(1);
  // The step moves it with the velocity it had; drag then divides by 1 + 5 × 0.02.
  EXPECT_NEAR(box->transform().position().x, 0.2f, 1e-5f);
  EXPECT_NEAR(rb->velocity().x, 10.0f / 1.1f, 1e-4f);
  s.steps(1);
  EXPECT_NEAR(rb->velocity().x, 10.0f / (1.1f * 1.1f), 1e-4f);
  rb->setDrag(0);
  s.steps(1);
  EXPECT_NEAR(rb->velocity().x, 10.0f / (1.1f * 1.1f), 1e-4f);
}

TEST(Rigidbody, ContinuousForceActsForOneStep) {
  PhysicsScene s;
  GameObject* box = s.box("Box", {0, 0, 0}, Vec3::one(), 2.0f);
  auto* rb = box->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->addForce({10, 0, 0});
  s.steps(1);
  EXPECT_NEAR(rb->velocity().x, 10.0f / 2.0f * 0.02f, 1e-5f);
  s.steps(1);  // not applied again
  EXPECT_NEAR(rb->velocity().x, 0.1f, 1e-5f);
  rb->addForce({0, 3, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb->velocity().y, 3.0f, 1e-5f);
  rb->addForce({0, 0, 4}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-5f);
  rb->addForce({0, 0, 1}, ForceMode::Acceleration);
  s.steps(1);
  EXPECT_NEAR(rb->velocity().z, 2.02f, 1e-5f);
}

TEST(Rigidbody, GravitySwitchSurvivesRemovalAndReadding) {
  PhysicsScene s;
  GameObject* box = s.box("Box", {0, 5, 0});
  auto* rb = box->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  s.steps(10);
  rb->setEnabled(false);
  rb->setEnabled(true);
  s.steps(10);
  EXPECT_NEAR(box->transform().position().y, 5.0f, 1e-5f);
  rb->setUseGravity(true);
  s.steps(10);
  EXPECT_LT(box->transform().position().y, 4.9f);
}

TEST(Rigidbody, NoStepAtTimeScaleZero) {
  PhysicsScene s;
  GameObject* box = s.box("Box", {0, 5, 0});
  s.engine().time().setTimeScale(0);
  s.frames(30);
  EXPECT_EQ(s.world().stepCount(), 0);
  EXPECT_EQ(box->transform().position().y, 5.0f);
  s.engine().time().setTimeScale(1);
  s.frames(6);
  EXPECT_EQ(s.world().stepCount(), 5);  // 6 × 50 ticks = 5 × 60
  EXPECT_LT(box->transform().position().y, 5.0f);
}

TEST(Rigidbody, FrozenZNeverLeavesThePlaneUnderSideHits) {
  PhysicsScene s;
  s.ground();
  GameObject* hero = s.box("Hero", {0, 0.5f, 0}, {0.5f, 1, 0.5f});
  auto* rb = hero->getComponent<Rigidbody>();
  rb->setConstraints(RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                     RigidbodyConstraints::FreezeRotationY);
  // Balls come in at a slant, from the side and from the front.
  GameObject* a = s.ball("A", {-3, 0.6f, -1.0f}, 0.3f, 5.0f);
  a->getComponent<Rigidbody>()->setVelocity({6, 0, 2});
  GameObject* b = s.ball("B", {0.1f, 0.6f, -3.0f}, 0.3f, 5.0f);
  b->getComponent<Rigidbody>()->setVelocity({0, 0, 6});
  GameObject* c = s.ball("C", {0.2f, 4.0f, 0.3f}, 0.3f, 5.0f);
  (void)c;
  rb->setVelocity({0, 0, 3});  // a frozen axis ignores what it is given
  EXPECT_EQ(rb->velocity().z, 0.0f);
  float maxMoveX = 0;
  for (int i = 0; i < 150; ++i) {
    s.steps(1);
    Vec3 p = hero->transform().position();
    ASSERT_EQ(p.z, 0.0f) << "step " << i;
    Vec3 e = hero->transform().eulerAngles();
    ASSERT_NEAR(std::fmod(e.x + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f) << "step " << i;
    ASSERT_NEAR(std::fmod(e.y + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f) << "step " << i;
    maxMoveX = std::max(maxMoveX, std::fabs(p.x));
  }
  EXPECT_GT(maxMoveX, 0.05f);  // it was hit, and moved in the plane
}

TEST(Rigidbody, MovePositionBeatsAHookThatZeroesVelocity) {
  PhysicsScene s;
  GameObject* box = s.box("Held", {0, 2, 0});
  auto* rb = box->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  box->addComponent<HoldStill>();
  s.steps(1);
  rb->movePosition({1, 2.5f, 0});
  s.steps(1);
  EXPECT_NEAR(box->transform().position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(box->transform().position().y, 2.5f, 1e-4f);
  EXPECT_NEAR(rb->velocity().length(), 0.0f, 1e-6f);  // its own velocity came back
  s.steps(3);                                         // the move was for one step only
  EXPECT_NEAR(box->transform().position().x, 1.0f, 1e-4f);
}

TEST(Rigidbody, MovePositionIsStoppedByWalls) {
  PhysicsScene s;
  s.wall("Wall", {2, 2, 0}, {0.2f, 4, 4});
  GameObject* box = s.box("Held", {0, 2, 0});
  auto* rb = box->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  box->addComponent<HoldStill>();
  s.steps(1);
  for (int i = 0; i < 10; ++i) {
    rb->movePosition(box->transform().position() + Vec3{0.5f, 0, 0});
    s.steps(1);
  }
  // The wall's near face is at 1.9: the box's right side stays there.
  EXPECT_LT(box->transform().position().x, 1.9f - 0.5f + 0.05f);
  EXPECT_GT(box->transform().position().x, 1.0f);
}

TEST(Rigidbody, KinematicMoverCarriesABoxRestingOnIt) {
  PhysicsScene s;
  GameObject* platform = s.box("Platform", {0, 0, 0}, {4, 0.5f, 4});
  platform->getComponent<Rigidbody>()->setIsKinematic(true);
  GameObject* crate = s.box("Crate", {0, 0.75f, 0});
  s.steps(25);
  float crateX0 = crate->transform().position().x;
  auto* slide = platform->addComponent<Slide>();
  slide->velocity = {0.75f, 0, 0};
  slide->perStep = true;
  s.steps(100);  // 2 s
  float moved = platform->transform().position().x;
  EXPECT_NEAR(moved, 1.5f, 1e-3f);
  EXPECT_NEAR(platform->getComponent<Rigidbody>()->velocity().x, 0.75f, 1e-3f);
  // Friction takes the crate up to speed within a few steps, then it rides along.
  EXPECT_NEAR(crate->transform().position().x - crateX0, moved, 0.06f);
  EXPECT_NEAR(crate->getComponent<Rigidbody>()->velocity().x, 0.75f, 0.02f);
  EXPECT_NEAR(crate->transform().position().y, 0.75f, 0.03f);

  // Going up, it lifts the crate.
  slide->velocity = {0, 1, 0};
  s.steps(50);
  float platformY = platform->transform().position().y;
  EXPECT_NEAR(platformY, 1.0f, 1e-3f);
  EXPECT_NEAR(crate->transform().position().y, platformY + 0.75f, 0.05f);
}

// Moved once per frame, a mover gets one frame of travel in most steps and two in every
// fifth (60 frames, 50 steps a second), so what rides on it slips a little but stays on.
TEST(Rigidbody, MoverTweenedPerFrameStillCarries) {
  PhysicsScene s;
  GameObject* platform = s.box("Platform", {0, 0, 0}, {4, 0.5f, 4});
  platform->getComponent<Rigidbody>()->setIsKinematic(true);
  GameObject* crate = s.box("Crate", {0, 0.75f, 0});
  s.steps(25);
  float crateX0 = crate->transform().position().x;
  platform->addComponent<Slide>()->velocity = {0.75f, 0, 0};
  s.frames(120);
  float moved = platform->transform().position().x;
  EXPECT_NEAR(moved, 1.5f, 0.02f);
  float carried = crate->transform().position().x - crateX0;
  EXPECT_GT(carried, 0.75f * moved);
  EXPECT_LE(carried, moved + 0.01f);
  EXPECT_NEAR(crate->transform().position().y, 0.75f, 0.03f);
}

TEST(Rigidbody, KinematicBodyIgnoresGravityAndForces) {
  PhysicsScene s;
  GameObject* k = s.box("K", {0, 3, 0});
  auto* rb = k->getComponent<Rigidbody>();
  rb->setIsKinematic(true);
  rb->addForce({100, 0, 0}, ForceMode::VelocityChange);
  s.steps(20);
  EXPECT_EQ(k->transform().position(), (Vec3{0, 3, 0}));
  rb->movePosition({1, 3, 0});
  s.steps(1);
  EXPECT_NEAR(k->transform().position().x, 1.0f, 1e-5f);
  // Back to dynamic: it falls.
  rb->setIsKinematic(false);
  s.steps(10);
  EXPECT_LT(k->transform().position().y, 2.9f);
}

TEST(Rigidbody, ContinuousDetectionStopsAFastBodyAtAThinWall) {
  for (bool continuous : {false, true}) {
    SCOPED_TRACE(continuous ? "continuous" : "discrete");
    PhysicsScene s;
    s.wall("Wall", {5, 0, 0}, {0.1f, 4, 4});
    GameObject* ball = s.ball("Ball", {0, 0, 0}, 0.1f);
    auto* rb = ball->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    if (continuous) rb->setCollisionDetectionMode(CollisionDetectionMode::Continuous);
    rb->setVelocity({100, 0, 0});  // 2 units a step against a wall 0.1 thick
    s.steps(10);
    if (continuous)
      EXPECT_LT(ball->transform().position().x, 5.0f);
    else
      EXPECT_GT(ball->transform().position().x, 5.0f);  // why the switch exists
  }
}

TEST(Rigidbody, BadValuesAreRefusedWithALogLine) {
  PhysicsScene s;
  GameObject* box = s.box("Box", {0, 0, 0});
  auto* rb = box->getComponent<Rigidbody>();
  LogCapture log;
  rb->setMass(0);
  rb->setMass(-2);
  rb->setDrag(NAN);
  rb->setVelocity({NAN, 0, 0});
  EXPECT_EQ(rb->mass(), 1.0f);
  EXPECT_EQ(rb->drag(), 0.0f);
  EXPECT_EQ(rb->velocity(), Vec3{});
  EXPECT_EQ(log.lines(), 4);
  EXPECT_TRUE(log.contains("'Box'"));
}

TEST(Rigidbody, InterpolationChangesOnlyTheDrawnPose) {
  PhysicsScene s;
  GameObject* box = s.box("Box", {0, 0, 0});
  auto* rb = box->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->setInterpolation(RigidbodyInterpolation::Interpolate);
  rb->setVelocity({3, 0, 0});
  s.steps(2);           // two steps: the pose is 0.12 and the step before it 0.06
  s.engine().step(30);  // half a step of time, no step
  EXPECT_NEAR(box->transform().position().x, 0.12f, 1e-5f);
  Vec3 p;
  Quat q;
  rb->drawnPose(p, q);
  EXPECT_NEAR(p.x, 0.09f, 1e-4f);
  Mat4 m;
  ASSERT_TRUE(s.world().drawnMatrix(box->transform(), m));
  EXPECT_NEAR(m.m[12], 0.09f, 1e-4f);
  // Without interpolation the drawn pose is the pose.
  rb->setInterpolation(RigidbodyInterpolation::None);
  rb->drawnPose(p, q);
  EXPECT_NEAR(p.x, 0.12f, 1e-5f);
  EXPECT_FALSE(s.world().drawnMatrix(box->transform(), m));
}

// Two runs of the same scene give the same poses, bit for bit.
TEST(Rigidbody, SameSceneSameResult) {
  auto run = [] {
    PhysicsScene s;
    s.ground();
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 12; ++i)
      boxes.push_back(s.box(fmt::format("B{}", i),
                            {0.3f * static_cast<float>(i % 3), 0.6f + 1.1f * i, 0.1f * i}));
    s.steps(200);
    std::vector<float> out;
    for (GameObject* b : boxes) {
      Vec3 p = b->transform().position();
      Quat q = b->transform().rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace eng
