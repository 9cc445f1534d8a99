#include <gtest/gtest.h>

#include "engine/platform/vibrator.h"
#include "game/actors/lock.h"
#include "game/actors/thorn.h"
#include "game/data/pref_manager.h"
#include "game/tools/guide_help.h"
#include "game/tools/hand_deal_move.h"
#include "game/tools/hand_move.h"
#include "tests/game/tools/tool_fixture.h"

namespace game::test {
namespace {

using eng::Vec3;

class HandMoveTest : public ToolTest {
 protected:
  // The ground's top is at y = 0, so the unit crate centred at 0.5 rests on it and does not fall
  // before a test presses it.
  void SetUp() override {
    wall("Ground", {0, -0.5f, 0}, {50, 1, 50});
    crate = body("Crate", {0, 0.5f, 0});
    crate->addComponent<HandDealMove>();
    move = tool<HandMove>("Hand/HandMOVE");
    ASSERT_NE(move, nullptr);
  }
  Vec3 cratePos() const { return crate->transform().position(); }
  eng::Rigidbody* crateBody() const { return crate->getComponent<eng::Rigidbody>(); }
  // Includes a released beam for as long as it is still fading.
  int beams() const { return static_cast<int>(engine.findObjectsOfType<Velk_Laser_new1>().size()); }

  eng::GameObject* crate = nullptr;
  HandMove* move = nullptr;
};

TEST_F(HandMoveTest, HeldBodyFollowsTheFingerFloatsAndDropsWithoutCarriedVelocity) {
  pointAt({0, 0.5f, 0});
  move->onPointerDown();
  ASSERT_EQ(move->dragTarget.get(), crateBody());
  EXPECT_FALSE(crateBody()->useGravity());
  // Thirty drags of 0.1 both ways take the crate from (0, 0.5) to (3, 3.5), which the checks below
  // expect.
  for (int i = 1; i <= 30; ++i) {
    pointAt({0.1f * i, 0.5f + 0.1f * i, 0});
    move->onDrag();
    frames(1);
  }
  frames(2);  // a move asked for in a frame without a physics step runs in the next one
  EXPECT_NEAR(cratePos().x, 3.0f, 0.02f);
  EXPECT_NEAR(cratePos().y, 3.5f, 0.02f);
  // The crate must have no speed while held, or it would fly on sideways once released.
  EXPECT_NEAR(crateBody()->velocity().length(), 0.0f, 1e-4f);

  move->onPointerUp();
  EXPECT_EQ(move->dragTarget.get(), nullptr);
  EXPECT_TRUE(crateBody()->useGravity());
  frames(30);
  EXPECT_LT(cratePos().y, 3.0f);           // falls
  EXPECT_NEAR(cratePos().x, 3.0f, 0.02f);  // with nothing sideways from the drag
}

// Frames (60 a second) outpace physics steps (50): every finger motion must still arrive.
TEST_F(HandMoveTest, NoFingerMotionIsLostBetweenPhysicsSteps) {
  pointAt({0, 0.5f, 0});
  move->onPointerDown();
  // In these 60 frames physics makes only about 50 steps. If the motion of the roughly ten frames
  // without a step were dropped, the crate would end about half a unit short of -3.
  for (int i = 1; i <= 60; ++i) {
    pointAt({-0.05f * i, 0.5f, 0});
    move->onDrag();
    frames(1);
  }
  frames(2);
  EXPECT_NEAR(cratePos().x, -3.0f, 0.02f);
}

TEST_F(HandMoveTest, AWallStopsTheDragAndDraggingBackWorksAtOnce) {
  wall("Wall", {3.5f, 1, 0}, {1, 4, 1});  // its left face at x = 3
  pointAt({0, 0.5f, 0});
  move->onPointerDown();
  // The finger goes on to x = 5, but the crate is half a unit wide on each side, so its centre can
  // get no further than about 2.5.
  for (int i = 1; i <= 25; ++i) {
    pointAt({0.2f * i, 0.5f, 0});
    move->onDrag();
    frames(1);
  }
  frames(5);
  EXPECT_LE(cratePos().x, 3.01f);
  EXPECT_GT(cratePos().x, 2.4f);
  float atWall = cratePos().x;

  pointAt({4.0f, 0.5f, 0});  // the finger goes back one unit
  move->onDrag();
  frames(2);
  // The finger is still beyond the wall at x = 4, yet the crate has already moved back by one
  // unit. Motion that the wall blocked is not owed, so the finger need not return to the crate
  // first.
  EXPECT_NEAR(cratePos().x, atWall - 1.0f, 0.05f);
  move->onPointerUp();
}

TEST_F(HandMoveTest, SlidingFromEmptySpaceOntoABodyGrabsItWithoutANewPress) {
  pointAt({-3, 3, 0});
  move->onPointerDown();
  EXPECT_EQ(move->dragTarget.get(), nullptr);
  frames(1);
  pointAt({0, 0.5f, 0});
  // This drag only takes hold of the crate. The next one, a unit right and a unit up from the grab
  // point, is what moves it to (1, 1.5).
  move->onDrag();
  EXPECT_EQ(move->dragTarget.get(), crateBody());
  EXPECT_FALSE(crateBody()->useGravity());
  frames(1);
  pointAt({1, 1.5f, 0});
  move->onDrag();
  frames(3);
  EXPECT_NEAR(cratePos().x, 1.0f, 0.02f);
  EXPECT_NEAR(cratePos().y, 1.5f, 0.02f);
  EXPECT_EQ(beams(), 1);  // the beam of the press is kept
  move->onPointerUp();
}

TEST_F(HandMoveTest, OnlyACoinLyingInTheWayLetsTheGrabThrough) {
  struct Case {
    const char* layer;
    bool grabbed;
  };
  for (Case c : {Case{"MONEY", true}, Case{"Default", false}}) {
    SCOPED_TRACE(c.layer);
    // The obstacle is centred halfway between the fingertip anchor and the crate, so the ray from
    // the hand has to meet it first.
    Vec3 a = anchorOf(&move->gameObject());
    eng::GameObject* coin =
        wall("Coin", (a + Vec3{0, 0.5f, 0}) * 0.5f, {0.6f, 0.6f, 0.6f}, c.layer);
    pointAt({0, 0.5f, 0});
    move->onPointerDown();
    // Compares with the expected outcome, so a blocked grab is checked as strictly as a successful
    // one.
    EXPECT_EQ(move->dragTarget.get() == crateBody(), c.grabbed);
    move->onPointerUp();
    coin->destroy();
    frames(1);
  }
}

TEST_F(HandMoveTest, APressWithinASecondOfAReleaseLeavesOneBeam) {
  // The gesture ends with a release, so the beam left behind is already on its way out.
  gesture(move, {0, 0.5f, 0}, {0.5f, 0.5f, 0}, 3);
  EXPECT_EQ(beams(), 1);  // fading
  frames(10);
  pointAt({-2, 2, 0});
  move->onPointerDown();
  EXPECT_EQ(beams(), 1);
  ASSERT_NE(move->laser.get(), nullptr);
  EXPECT_TRUE(move->laser->Laser->enabled());
  move->onPointerUp();
  // The beam lasts about a second after the release: it is still there at 59 frames and gone by
  // 61.
  frames(59);
  EXPECT_EQ(beams(), 1);
  frames(2);
  EXPECT_EQ(beams(), 0);
}

TEST_F(HandMoveTest, TheBeamEndsOnTheHeldBodyAtItsOffset) {
  // Moves the beam's aim from the crate's centre at y = 0.5 up to 0.9, which is still inside the
  // crate, whose top is at y = 1.
  crate->getComponent<HandDealMove>()->centerOffset = {0, 0.4f, 0};
  pointAt({0, 0.5f, 0});
  move->onPointerDown();
  eng::LineRenderer* line = move->laser->Laser.get();
  ASSERT_NE(line, nullptr);
  // From the fingertip down toward (0, 0.9, 0), the line stops on the crate's top face.
  Vec3 start = line->getPosition(0);
  Vec3 end = line->getPosition(1);
  EXPECT_NEAR(eng::distance(start, move->laser->transform().position()), 0.0f, 1e-4f);
  EXPECT_NEAR(end.y, 1.0f, 0.01f);
  // The cross product of parallel vectors is zero, so this proves that the end lies on the
  // straight line toward the offset point, although it stops at the surface before reaching it.
  EXPECT_NEAR(eng::cross(end - start, Vec3{0, 0.9f, 0} - start).length(), 0.0f, 1e-3f);
  move->onPointerUp();
}

TEST_F(HandMoveTest, SwitchingToolsMidDragGivesTheBodyItsGravityBack) {
  pointAt({0, 0.5f, 0});
  move->onPointerDown();
  ASSERT_FALSE(crateBody()->useGravity());
  move->gameObject().destroy();
  // Checked before another frame runs, so the gravity has to come back during destroy() itself.
  // Otherwise a body held while tools are switched would stay weightless.
  EXPECT_TRUE(crateBody()->useGravity());
  frames(2);
}

TEST_F(HandMoveTest, PressVibratesAndShootsWithOrWithoutAnAnimator) {
  eng::ScopedRecordingVibrator vib;
  // A bare tool: no model, no anchor, no animator.
  eng::GameObject* bare = engine.createObject("Bare");
  bare->transform().setPosition({0, 4, -1});
  auto* plain = bare->addComponent<HandMove>();
  // The template is set by hand because this tool does not come from a prefab that would supply
  // it.
  plain->laserPrefab = eng::loadPrefab(engine, "Effects/BeamLine");
  frames(1);
  for (HandMove* t : {move, plain}) {
    SCOPED_TRACE(t->gameObject().name());
    // Clearing for each tool makes the check below mean exactly one buzz of 10 for this press.
    vib.recorder().clear();
    pointAt({0, 0.5f, 0});
    t->onPointerDown();
    EXPECT_EQ(vib.durations(), std::vector<int>{10});
    EXPECT_EQ(t->dragTarget.get(), crateBody());
    frames(1);
    if (t->animator) {
      EXPECT_EQ(t->animator->currentStateName(), "Shoot");
    }
    t->onPointerUp();
    frames(1);
    if (t->animator) {
      EXPECT_EQ(t->animator->currentStateName(), "Idle");
    }
  }
  // Makes sure that the animation checks in the loop really ran for the prefab tool, since they
  // are skipped without an animator.
  ASSERT_NE(move->animator.get(), nullptr);
  PrefManager::setVibrateEnable(false);
  vib.recorder().clear();
  move->onPointerDown();
  EXPECT_TRUE(vib.durations().empty());
  move->onPointerUp();
}

// A shelf lies just behind the line from the hand to a lock below it when the hand still
// points where it pointed last, up at the crate on the shelf: the press must still reach the
// lock (a sixth level's layout).
TEST_F(ToolTest, ATapOnALockAnswersWhereverTheHandPointedBefore) {
  PrefManager::setCurrentLevel(5);
  wall("Shelf", {-3.225f, 4.2f, 0}, {4.95f, 0.4f, 1.4f});
  eng::GameObject* high = body("High", {-2.9f, 5.4f, 0}, {2, 2, 1.6f});
  high->addComponent<HandDealMove>();
  eng::GameObject* lock = wall("Lock", {-3.4f, 2.8f, 0}, {0.8f, 0.8f, 0.6f}, "LOCK");
  lock->addComponent<Lock>();
  eng::Ref<eng::GameObject> lockRef(lock);
  HandMove* move = tool<HandMove>("Hand/HandMOVE");
  ASSERT_NE(move, nullptr);
  move->gameObject().transform().setPosition({0, 4.5f, -1.5f});
  pointAt({-2.9f, 5.4f, 0});
  move->onPointerDown();
  EXPECT_EQ(move->dragTarget.get(), high->getComponent<eng::Rigidbody>());
  frames(1);
  move->onPointerUp();
  frames(5);
  pointAt({-3.4f, 2.8f, 0});
  move->onPointerDown();
  frames(1);
  move->onPointerUp();
  frames(1);
  EXPECT_FALSE(lockRef) << "the first tap on the lock removes it";
}

class TutorialTest : public ToolTest {
 protected:
  // The level number is stored before the tool is made, because the tool has picked its
  // guideStatus by the time tool() returns. Nothing is asserted here, so the tests check move
  // themselves.
  void setUpLevel(int level) {
    PrefManager::setCurrentLevel(level);
    wall("Ground", {0, -0.5f, 0}, {50, 1, 50});
    crate = body("Crate", {0, 0.5f, 0});
    crate->addComponent<HandDealMove>();
    crate->addComponent<GuideHelp>();
    lock = wall("Lock", {-2.5f, 2.5f, 0}, {0.8f, 0.8f, 0.6f}, "LOCK");
    lock->addComponent<Lock>();
    thorns = wall("Thorns", {3, 0.25f, 0}, {1, 0.5f, 1});
    thorns->addComponent<Thorn>();
    move = tool<HandMove>("Hand/HandMOVE");
  }
  // The frame after the release gives a lock that was hit time to disappear before the caller
  // looks.
  void tap(Vec3 p) {
    pointAt(p);
    move->onPointerDown();
    frames(1);
    move->onPointerUp();
    frames(1);
  }
  // Tries a real press at the crate's present place and releases at once, so the probe leaves
  // nothing held.
  bool crateGrabbable() {
    pointAt(crate->transform().position());
    move->onPointerDown();
    bool grabbed = move->dragTarget.get() != nullptr;
    move->onPointerUp();
    frames(1);
    return grabbed;
  }
  // Drags the crate over the thorns and drops it on them.
  void dropOnThorns() {
    // Carries the crate to y = 2, clear of the thorns' top at 0.5, then allows a second for it to
    // fall onto them.
    gesture(move, crate->transform().position(), {3, 2, 0}, 20);
    frames(60);
  }

  eng::GameObject* crate = nullptr;
  eng::GameObject* lock = nullptr;
  eng::GameObject* thorns = nullptr;
  HandMove* move = nullptr;
};

TEST_F(TutorialTest, FirstLevelLocksStayUntilTheThornsThenOnlyLocksAnswer) {
  setUpLevel(0);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->guideStatus, HandMove::GUIDE_1);
  eng::Ref<eng::GameObject> lockRef(lock);

  tap({-2.5f, 2.5f, 0});
  EXPECT_TRUE(lockRef);  // step 1: the lock does not answer
  EXPECT_TRUE(crateGrabbable());

  // Landing on the thorns is what moves the tutorial on. From then on the same press on the crate
  // fails and the same tap on the lock works.
  dropOnThorns();
  EXPECT_EQ(move->guideStatus, HandMove::GUIDE_2);
  EXPECT_FALSE(crateGrabbable());  // step 2: bodies no longer answer
  tap({-2.5f, 2.5f, 0});
  EXPECT_FALSE(lockRef);
}

TEST_F(TutorialTest, OtherLevelsHaveNoTutorialAndLocksGoAtOnce) {
  setUpLevel(3);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->guideStatus, HandMove::GUIDE_NO);
  // The same drop that advances the tutorial on level 0 must leave the status alone here.
  dropOnThorns();
  EXPECT_EQ(move->guideStatus, HandMove::GUIDE_NO);
  EXPECT_TRUE(crateGrabbable());
  eng::Ref<eng::GameObject> lockRef(lock);
  tap({-2.5f, 2.5f, 0});
  EXPECT_FALSE(lockRef);
}

}  // namespace
}  // namespace game::test
