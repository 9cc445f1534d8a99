// Collision and trigger callbacks: who hears what, when, and what is safe inside them.
#include <gtest/gtest.h>

#include "engine/assets/layers.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/physics_fixture.h"

namespace eng {
namespace {

// Starts a ball on a straight, even flight: with gravity off and nothing solid in the way, its
// position after n steps is at + velocity × 0.02 × n, which lets the tests work out the step of
// each contact beforehand.
GameObject* floatingBall(PhysicsScene& s, std::string name, Vec3 at, Vec3 velocity,
                         float radius = 0.25f) {
  GameObject* ball = s.ball(std::move(name), at, radius);
  auto* rb = ball->getComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->setVelocity(velocity);
  return ball;
}

// Enter once, stay at every step between, exit once.
void expectOneVisit(const ContactRecorder& rec, const std::string& other) {
  // -1 stands for "not seen yet", so a second enter or exit shows up as a value already set.
  int64_t enter = -1, exit = -1;
  std::vector<int64_t> stays;
  for (const auto& e : rec.entries) {
    if (e.other != other) continue;
    if (e.kind == "triggerEnter") {
      EXPECT_EQ(enter, -1) << "second enter";
      enter = e.step;
    } else if (e.kind == "triggerExit") {
      EXPECT_EQ(exit, -1) << "second exit";
      exit = e.step;
    } else if (e.kind == "triggerStay") {
      stays.push_back(e.step);
    }
  }
  // A visit that never ended leaves exit at -1 and fails here. ASSERT leaves only this helper; the
  // calling test runs on.
  ASSERT_GT(enter, 0);
  ASSERT_GT(exit, enter);
  // Enter and exit steps carry no stay of their own: in at 63 and out at 138 leaves 138 - 63 - 1 =
  // 74 stays, at steps 64 to 137.
  ASSERT_EQ(static_cast<int64_t>(stays.size()), exit - enter - 1);
  // The count alone would accept a doubled step beside a skipped one, so each stay is matched to
  // its own step.
  for (size_t i = 0; i < stays.size(); ++i)
    EXPECT_EQ(stays[i], enter + 1 + static_cast<int64_t>(i));
}

TEST(Contacts, TriggerReportsEnterOnceStayEachStepExitOnce) {
  PhysicsScene s;
  GameObject* door = s.triggerBox("Door", {0, 0, 0}, Vec3::one(), "DOOR");
  auto* doorRec = door->addComponent<ContactRecorder>();
  // At 0.02 a step, contact starts at x = -0.75 (door half-width 0.5 plus radius 0.25) after 1.25
  // units, or 62.5 steps, and ends at x = 0.75 after 2.75 units, or 137.5 steps.
  GameObject* hero = floatingBall(s, "Hero", {-2, 0, 0}, {1, 0, 0});
  auto* heroRec = hero->addComponent<ContactRecorder>();
  s.steps(200);
  expectOneVisit(*doorRec, "Hero");
  expectOneVisit(*heroRec, "Door");
  // It touches from |x| < 0.75: about step 63 in, step 138 out.
  EXPECT_NEAR(static_cast<double>(doorRec->entries.front().step), 63, 2);
  // Front and back can stand for the enter and the exit because the hero is the only thing that
  // meets the door.
  EXPECT_NEAR(static_cast<double>(doorRec->entries.back().step), 138, 2);
}

TEST(Contacts, StaticOverlapsReportNothing) {
  PhysicsScene s;
  GameObject* water = s.triggerBox("Water", {0, 0, 0}, {2, 2, 2});
  auto* rec = water->addComponent<ContactRecorder>();
  // The floor fills y from -1 to 0 and the water from -1 to 1, so the two overlap from the start;
  // the empty record comes from neither having a body, not from a lack of overlap.
  s.wall("Floor", {0, -0.5f, 0}, {4, 1, 4});
  s.steps(10);
  EXPECT_TRUE(rec->entries.empty());
}

TEST(Contacts, ABodyWithTwoCollidersEntersTwiceAndLeavesTwice) {
  PhysicsScene s;
  GameObject* water = s.triggerBox("Water", {0, 0, 0}, Vec3::one());
  auto* waterRec = water->addComponent<ContactRecorder>();
  GameObject* crate = s.engine().createObject("Crate");
  crate->transform().setPosition({-3, 0, 0});
  // The two boxes have a gap between them and reach the water apart: the front one at crate x =
  // -0.9 (about step 53), the rear one at x = -0.3 (about step 68). The front one leaves only near
  // step 83, so their visits overlap.
  for (float cx : {-0.3f, 0.3f}) {
    auto* bc = crate->addComponent<BoxCollider>();
    bc->setSize({0.2f, 0.2f, 0.2f});
    bc->setCenter({cx, 0, 0});
  }
  auto* rb = crate->addComponent<Rigidbody>();
  rb->setUseGravity(false);
  rb->setVelocity({2, 0, 0});
  auto* crateRec = crate->addComponent<ContactRecorder>();
  s.steps(150);
  // Events are counted per pair of colliders. Counted per body, the overlapping visits of the two
  // boxes would merge into one enter and one exit.
  EXPECT_EQ(waterRec->count("triggerEnter", "Crate"), 2);
  EXPECT_EQ(waterRec->count("triggerExit", "Crate"), 2);
  EXPECT_EQ(crateRec->count("triggerEnter", "Water"), 2);
  EXPECT_EQ(crateRec->count("triggerExit", "Water"), 2);
}

TEST(Contacts, CollisionTellsTheOtherSideAndContactPoints) {
  PhysicsScene s;
  GameObject* ground = s.ground();
  auto* groundRec = ground->addComponent<ContactRecorder>();
  GameObject* ball = s.ball("Ball", {0, 1, 0}, 0.5f);
  auto* ballRec = ball->addComponent<ContactRecorder>();
  // Checks inside a callback prove nothing if it never runs, so each callback counts itself. A
  // failed ASSERT returns from the lambda before the increment and shows in the total too.
  int checked = 0;
  ballRec->onCollision = [&](const Collision& c) {
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.collider, ground->getComponent<Collider>());
    // The ground is a bare collider, so the ball is told of no body, while the ground's callback
    // below does get the ball's.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.layer, 0);
    EXPECT_EQ(c.thisCollider, ball->getComponent<Collider>());
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);  // pushes the ball up
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.02f);
    ++checked;
  };
  groundRec->onCollision = [&](const Collision& c) {
    EXPECT_EQ(c.gameObject, ball);
    EXPECT_EQ(c.rigidbody, ball->getComponent<Rigidbody>());
    ASSERT_FALSE(c.contacts.empty());
    // Each side gets the normal pointing towards itself: the same contact reads +1 for the ball
    // and -1 for the ground.
    EXPECT_NEAR(c.contacts[0].normal.y, -1.0f, 1e-3f);
    ++checked;
  };
  s.steps(40);
  // One call per side, although the ball lies on the ground for many of the 40 steps: onCollision
  // is expected for the enter and not for the stays.
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(ballRec->count("collisionEnter"), 1);
  EXPECT_EQ(groundRec->count("collisionEnter"), 1);
}

TEST(Contacts, DestroyingEitherSideInsideACallbackIsSafe) {
  // Creation order decides which object is the first side of the pair, and so whether the ball
  // destroys itself before or after the ground has been told. Both orders must hold up.
  for (bool ballFirst : {false, true}) {
    SCOPED_TRACE(ballFirst ? "ball created first" : "ground created first");
    PhysicsScene s;
    GameObject* ball = nullptr;
    if (ballFirst) ball = s.ball("Ball", {0, 1, 0});
    GameObject* ground = s.ground();
    if (!ballFirst) ball = s.ball("Ball", {0, 1, 0});
    auto* groundRec = ground->addComponent<ContactRecorder>();
    auto* ballRec = ball->addComponent<ContactRecorder>();
    // The ball removes itself while its own contact is being reported. After the steps below, ball
    // and ballRec point to a destroyed object, so only the ground's recorder is read.
    ballRec->onCollision = [&](const Collision&) { ball->destroy(); };
    int before = s.world().colliderCount();
    s.steps(60);
    EXPECT_EQ(s.world().colliderCount(), before - 1);
    EXPECT_EQ(s.engine().objectCount(), 1);
    // Ground's callbacks ran before the ball's only if its pair side comes first.
    EXPECT_EQ(groundRec->count("collisionEnter"), ballFirst ? 0 : 1);
    // Even where the ground heard the enter, the ball's destruction ends the contact with no exit,
    // and no stay follows.
    EXPECT_EQ(groundRec->count("collisionExit"), 0);
    EXPECT_EQ(groundRec->count("collisionStay"), 0);
  }
  // The other side goes: the ball, its floor gone, falls on.
  PhysicsScene s;
  // A Ref turns false once its object is destroyed; a raw pointer could not show that.
  Ref<GameObject> ground(s.ground());
  GameObject* ball = s.ball("Ball", {0, 1, 0});
  ball->addComponent<ContactRecorder>()->onCollision = [&](const Collision& c) {
    c.gameObject->destroy();
  };
  s.steps(60);
  EXPECT_FALSE(ground);
  EXPECT_LT(ball->transform().position().y, -1.0f);
}

TEST(Contacts, FastTriggerBodyHitsAThinTarget) {
  PhysicsScene s;
  // With the bullet's radius of 0.1 the two overlap only while the bullet's x lies between 4.8 and
  // 5.2.
  GameObject* enemy = s.wall("Enemy", {5, 0, 0}, {0.2f, 2, 2});
  auto* enemyRec = enemy->addComponent<ContactRecorder>();
  // A bullet: a small trigger on a body without gravity, 45 units a second (0.9 a step).
  GameObject* bullet = s.engine().createObject("Bullet");
  auto* trig = bullet->addComponent<SphereCollider>();
  trig->setRadius(0.1f);
  trig->setIsTrigger(true);
  auto* rb = bullet->addComponent<Rigidbody>();
  rb->setUseGravity(false);
  // Steps 5 and 6 end at x = 4.5 and 5.4, both outside the overlap, so a check of end positions
  // alone would miss the target. The path between them has to count.
  rb->setVelocity({45, 0, 0});
  auto* bulletRec = bullet->addComponent<ContactRecorder>();
  s.steps(20);
  // A trigger is reported but not stopped: 20 steps of 0.9 carry it to about 18.
  EXPECT_GT(bullet->transform().position().x, 10.0f);
  EXPECT_EQ(enemyRec->count("triggerEnter", "Bullet"), 1);
  EXPECT_EQ(enemyRec->count("triggerExit", "Bullet"), 1);
  EXPECT_EQ(bulletRec->count("triggerEnter", "Enemy"), 1);
}

TEST(Contacts, AColliderThatLeavesTheWorldEndsItsContactsSilently) {
  PhysicsScene s;
  GameObject* water = s.triggerBox("Water", {0, 0, 0}, {2, 2, 2});
  auto* waterRec = water->addComponent<ContactRecorder>();
  // With no velocity the ball stays at the water's centre, so any change in contact comes from the
  // switches below and not from movement.
  GameObject* ball = floatingBall(s, "Ball", {0, 0, 0}, {});
  auto* ballRec = ball->addComponent<ContactRecorder>();
  s.steps(3);
  ASSERT_EQ(waterRec->count("triggerEnter", "Ball"), 1);
  auto* col = ball->getComponent<Collider>();
  col->setEnabled(false);
  s.steps(3);
  EXPECT_EQ(waterRec->count("triggerExit"), 0);
  EXPECT_EQ(ballRec->count("triggerExit"), 0);
  // Taken after the collider has left, so the three steps that follow must add nothing to it.
  int stays = waterRec->count("triggerStay");
  s.steps(3);
  EXPECT_EQ(waterRec->count("triggerStay"), stays);
  col->setEnabled(true);  // still inside: a fresh enter
  s.steps(3);
  EXPECT_EQ(waterRec->count("triggerEnter", "Ball"), 2);
  // The same rule from the other side: switching off the whole trigger object sends no exit
  // either, neither to the ball nor to the water.
  water->setActive(false);
  s.steps(3);
  EXPECT_EQ(ballRec->count("triggerExit"), 0);
  EXPECT_EQ(waterRec->count("triggerExit"), 0);
}

class LayerMatrix : public ::testing::Test {
 protected:
  // The scene member is built before this body runs, so its layer table is already there. Each
  // test gets its own fixture and scene, so the changed pair does not carry over to other tests.
  LayerMatrix() {
    LayerTable& t = s.engine().resources().layers();
    t.setCollides(t.index("DRAW"), t.index("Default"), false);
  }
  PhysicsScene s;
};

TEST_F(LayerMatrix, LayerChangeTakesEffectForContactsAtOnce) {
  // Two pieces being drawn: a ball drops through; the finished one (now "Default") holds it.
  GameObject* drawing = s.wall("Drawing", {-3, 0, 0}, {2, 0.2f, 2}, "DRAW");
  GameObject* finished = s.wall("Finished", {3, 0, 0}, {2, 0.2f, 2}, "DRAW");
  (void)drawing;
  GameObject* a = s.ball("A", {-3, 3, 0}, 0.25f);
  GameObject* b = s.ball("B", {3, 3, 0}, 0.25f);
  s.steps(20);
  // The layer changes while ball B is still in the air, so the piece must hold a ball that was
  // already falling towards it.
  finished->setLayer(s.layer("Default"));
  s.steps(100);
  EXPECT_LT(a->transform().position().y, -5.0f);
  EXPECT_NEAR(b->transform().position().y, 0.1f + 0.25f, 0.02f);
  // And back: the resting ball falls at once.
  finished->setLayer(s.layer("DRAW"));
  s.steps(10);
  // B rested at 0.1 + 0.25 = 0.35. Falling below 0.2 within 10 steps shows that a contact already
  // in place is dropped as well, not just new ones refused.
  EXPECT_LT(b->transform().position().y, 0.2f);
}

TEST_F(LayerMatrix, FilteringIsPerColliderInsideACompound) {
  s.ground();
  Engine& e = s.engine();
  GameObject* line = e.createObject("Line");
  line->transform().setPosition({0, 3, 0});
  GameObject* low = e.createObject("Low", line);
  low->setLayer(s.layer("DRAW"));
  low->transform().setLocalPosition({0, -1, 0});
  low->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
  auto* lowRec = low->addComponent<ContactRecorder>();
  GameObject* high = e.createObject("High", line);
  high->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
  // With rotation frozen the low piece stays straight below the high one, which the exact heights
  // at the end rely on.
  line->addComponent<Rigidbody>()->setConstraints(RigidbodyConstraints::FreezeRotation);
  s.steps(150);
  // The low piece passes into the floor; the high one rests on it.
  EXPECT_NEAR(high->transform().position().y, 0.25f, 0.02f);
  // The high box rests with its centre at its half-height, 0.25, and the low one hangs 1 below it:
  // 0.25 - 1 = -0.75.
  EXPECT_NEAR(low->transform().position().y, -0.75f, 0.02f);
  EXPECT_EQ(lowRec->count("collisionEnter"), 0);
}

}  // namespace
}  // namespace eng
