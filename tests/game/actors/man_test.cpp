#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "game/actors/door.h"
#include "game/actors/man.h"
#include "tests/game/actors/actor_fixture.h"

namespace {

using game::test::ActorTest;

class ManTest : public ActorTest {
 protected:
  float x(const Man* m) const { return m->transform().position().x; }
  // The body is gone after a death. NAN then makes a comparison fail where a null body would crash
  // the test.
  float vx(const Man* m) const { return m->rb ? m->rb->velocity().x : NAN; }
};

TEST_F(ManTest, WaitsUntilFreedThenRunsTowardTheFirstWaypointAtTwoPointFour) {
  floor();
  runPath({3});
  Man* man = hero(0);
  ASSERT_TRUE(man);
  frames(30);
  EXPECT_NEAR(x(man), 0, 0.01) << "a hero nobody freed stays put";
  EXPECT_FALSE(man->hasStartEscape);

  man->Escape();
  EXPECT_EQ(man->animator->currentStateName(), "Idle");
  frames(2);
  EXPECT_EQ(man->animator->currentStateName(), "Run");
  EXPECT_FLOAT_EQ(yaw(man->gameObject()), 90);
  frames(30);
  EXPECT_NEAR(vx(man), 2.4f, 0.05f);
  // 30 frames are half a second, which makes 1.2; the tolerance takes in the two frames run
  // before.
  EXPECT_NEAR(x(man), 2.4f * 0.5f, 0.15f);
}

TEST_F(ManTest, AWaypointLevelWithTheHeroFacesPlusXAndIsPassedWithoutMoving) {
  floor();
  runPath({0, -2});
  Man* man = hero(0);
  frames(3);  // settle on the floor
  // Read after settling, since the waypoint has to match his x exactly for the leg to have no
  // length.
  const float startX = x(man);
  // Move the first waypoint exactly onto the hero, wherever he settled.
  engine.find("RunPath")->transform().child(0)->setPosition({startX, 0, 0});
  man->Escape();
  // The zero-length leg ends in the same frame: the hero is already heading for -2.
  EXPECT_EQ(man->pathIndex, 1);
  EXPECT_FLOAT_EQ(yaw(man->gameObject()), -90);
  frames(1);
  EXPECT_LT(vx(man), -2.3f);
}

TEST_F(ManTest, AnOvershotWaypointEndsTheLegAndTheNextStartsFromWhereTheHeroIs) {
  floor();
  runPath({0.01f, -3});
  Man* man = hero(0);
  frames(3);
  man->Escape();
  EXPECT_EQ(man->pathIndex, 0);
  EXPECT_FLOAT_EQ(yaw(man->gameObject()), 90);
  // A frame at 2.4 carries him past 0.01; the leg ends in the frame he passes it.
  int n = 0;
  // Capped at 5 frames, so a hero who misses the waypoint fails the check below and does not hang
  // the test.
  while (man->pathIndex == 0 && n < 5) {
    frames(1);
    ++n;
  }
  ASSERT_EQ(man->pathIndex, 1);
  const float turnedAt = x(man);
  EXPECT_GT(turnedAt, 0.01f);
  // One frame covers 2.4 / 60 = 0.04, so he may be at most 0.05 out, with 0.02 to spare.
  EXPECT_LT(turnedAt, 0.01f + 2.4f / 60 + 0.02f);
  EXPECT_FLOAT_EQ(yaw(man->gameObject()), -90);
  frames(2);
  EXPECT_LT(vx(man), -2.3f);
  EXPECT_LT(x(man), turnedAt);
}

TEST_F(ManTest, AfterTheLastWaypointThePathStartsOverAndKeepsCycling) {
  floor();
  runPath({1, -1});
  Man* man = hero(0);
  frames(3);
  man->Escape();
  std::vector<float> turns;
  float lastYaw = yaw(man->gameObject());
  turns.push_back(lastYaw);
  float minX = 0, maxX = 0;
  for (int i = 0; i < 60 * 6; ++i) {
    frames(1);
    float y = yaw(man->gameObject());
    // Notes a yaw when it changes, so turns holds one entry for each leg.
    if (y != lastYaw) turns.push_back(lastYaw = y);
    minX = std::min(minX, x(man));
    maxX = std::max(maxX, x(man));
    ASSERT_GE(man->pathIndex, 0);
    // The path has indices 0 and 1; 2 is allowed as the end of a lap.
    ASSERT_LE(man->pathIndex, 2);
  }
  // 0 -> 1 (1 s), then laps of 2 units each way (0.83 s a leg): at least six legs in 6 s.
  ASSERT_GE(turns.size(), 6u);
  for (size_t i = 0; i < turns.size(); ++i) EXPECT_FLOAT_EQ(turns[i], i % 2 == 0 ? 90 : -90) << i;
  EXPECT_GT(maxX, 1.0f);
  EXPECT_LT(maxX, 1.1f);
  EXPECT_LT(minX, -1.0f);
  EXPECT_GT(minX, -1.1f);
}

TEST_F(ManTest, APathOfWaypointsAllAtTheHerosXNeitherHangsNorMovesHim) {
  floor();
  Man* man = hero(0);
  frames(3);
  const float at = x(man);
  runPath({at, at, at});
  man->Escape();  // must return: the lap without a wait yields a frame
  frames(30);
  EXPECT_NEAR(x(man), at, 0.01f);
  EXPECT_TRUE(man->hasStartEscape);
}

TEST_F(ManTest, WithoutARunPathTheHeroStartsRunningInPlaceAndStays) {
  floor();
  Man* man = hero(0);
  frames(3);
  man->Escape();
  frames(30);
  EXPECT_NEAR(x(man), 0, 0.01f);
  EXPECT_EQ(man->animator->currentStateName(), "Run");
}

TEST_F(ManTest, EscapeStartsOnceAndTheRunPathIsCapturedAtTheStart) {
  floor();
  eng::GameObject* path = runPath({2});
  Man* man = hero(0);
  frames(3);
  man->Escape();
  man->Escape();
  // A waypoint added later is not seen: the hero stops cycling toward 2 only.
  engine.createObject("Late", path)->transform().setPosition({-5, 0, 0});
  // Had he seen the late waypoint, he would reach 2 after 0.83 s and, 7 units on at 2.4, be at
  // about -5 after 3.75 s, within these 4 s.
  frames(60 * 4);
  EXPECT_GT(x(man), 1.9f);
  EXPECT_LT(x(man), 2.1f);
}

TEST_F(ManTest, AReplacementHeroRunsOnTowardTheSameWaypointOrWaitsLikeItsPredecessor) {
  floor();
  runPath({-2, 3});
  Man* old = hero(0);
  Man* idle = hero(-4);
  frames(3);
  old->Escape();
  // 0.83 s take him to -2; the rest of the 2 s brings him to about x 0.8 on the way to 3.
  frames(60 * 2);  // reached -2, now heading for 3
  ASSERT_EQ(old->pathIndex, 1);
  old->win = true;  // not taken over

  // As the controller swaps skins: the new hero first, then the old one goes.
  Man* repl = hero(x(old));
  // Has to come before the old hero is destroyed, as the state is read from him.
  repl->copyStatusFromOther(old);
  old->gameObject().destroy();
  Man* repl2 = hero(x(idle));
  repl2->copyStatusFromOther(idle);
  idle->gameObject().destroy();

  EXPECT_TRUE(repl->hasStartEscape);
  EXPECT_EQ(repl->pathIndex, 1);
  EXPECT_FALSE(repl->win);
  EXPECT_FALSE(repl2->hasStartEscape);
  frames(30);
  EXPECT_GT(vx(repl), 2.3f) << "heading for 3, not back to -2";
  EXPECT_NEAR(vx(repl2), 0, 0.01f);
}

// His push into a face must not hold him up on it by friction: in the air he drops along
// it; on the ground he still shoves what is in his way.
TEST_F(ManTest, RunningIntoAFaceInTheAirHeFallsOnTheGroundHeStillPushesACrate) {
  floor();
  wall("Wall", {1.3f, 3, 0}, {1, 6, 4});  // its left face at x = 0.8
  runPath({5});
  eng::GameObject* high = place("Man/Man1", {0.45f, 3, 0});
  ASSERT_TRUE(high);
  Man* man = high->getComponent<Man>();
  man->Escape();
  frames(60);
  EXPECT_LT(man->transform().position().y, 0.2f) << "he hangs on the wall";
  EXPECT_LT(x(man), 0.8f);

  eng::GameObject* box = crate("Crate", {-3, 0.3f, 0});
  Man* pusher = hero(-4);
  engine.find("RunPath")->transform().child(0)->setPosition({-0.5f, 0, 0});
  pusher->Escape();
  frames(60);
  EXPECT_GT(box->transform().position().x, -2.5f) << "the crate is shoved along";
}

TEST_F(ManTest, DeathStopsTheRunFreezesTheModelDropsTheBodyAndBuzzes) {
  struct Case {
    bool showBlood;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.showBlood);
    for (eng::GameObject* r : engine.roots()) r->destroy();
    frames(1);
    // Buzzes of the earlier case would otherwise join the list, which has to be exactly one 20.
    vibrator.recorder().clear();
    floor();
    runPath({5});
    Man* man = hero(0);
    frames(3);
    man->Escape();
    frames(10);
    ASSERT_FALSE(man->blood->activeSelf());
    eng::Rigidbody* body = man->rb.get();
    man->Die(c.showBlood);
    EXPECT_EQ(man->blood->activeSelf(), c.showBlood);
    EXPECT_FALSE(man->animator->enabled());
    EXPECT_FALSE(man->getComponent<eng::Collider>()->enabled());
    EXPECT_EQ(man->getComponent<eng::Rigidbody>(), nullptr);
    EXPECT_FALSE(body->alive());
    EXPECT_EQ(vibrator.durations(), std::vector<int>{20});
    const float at = x(man);
    frames(30);
    EXPECT_FLOAT_EQ(x(man), at) << "the run stopped with the death";
  }
}

TEST_F(ManTest, DyingTwiceRepeatsWhatStillExists) {
  floor();
  Man* man = hero(0);
  frames(3);
  man->Die(true);
  eng::LogCapture log;
  man->Die(false);
  EXPECT_FALSE(man->blood->activeSelf()) << "the second call's flag wins";
  EXPECT_EQ(vibrator.durations(), (std::vector<int>{20, 20}));
  // Run before the log is counted, so that a complaint in a later frame is caught too; the second
  // death finds the body already gone and must stay quiet about it.
  frames(5);
  EXPECT_EQ(log.lines(), 0) << log.text();
}

TEST_F(ManTest, TheDoorTurnsTowardTheHeroAndLeavesItsEffectHalfway) {
  struct Case {
    float manX, doorX, yaw;
  };
  // The door turns to 90 when it stands at a greater x than the hero; with both at x 1 it takes
  // -90.
  for (Case c : {Case{0, 2, 90}, Case{2, 0, -90}, Case{1, 1, -90}}) {
    SCOPED_TRACE(testing::Message() << c.manX << " " << c.doorX);
    eng::GameObject* doorObj = place("Man/Door1", {c.doorX, 0, 0});
    eng::GameObject* manObj = engine.createObject("M");
    manObj->transform().setPosition({c.manX, 1, 0});
    Door* door = doorObj->getComponent<Door>();
    ASSERT_TRUE(door);
    // onWin adds one root object, the effect, and it comes last in the list. It lies halfway: for
    // x 0 and 2 that is 1, and heights 1 and 0 give 0.5.
    size_t before = engine.roots().size();
    door->onWin(manObj);
    EXPECT_FLOAT_EQ(yaw(*doorObj), c.yaw);
    ASSERT_EQ(engine.roots().size(), before + 1);
    eng::GameObject* fx = engine.roots().back();
    EXPECT_EQ(fx->name(), "DoorArrive");
    EXPECT_NEAR(fx->transform().position().x, (c.manX + c.doorX) / 2, 1e-5);
    EXPECT_NEAR(fx->transform().position().y, 0.5f, 1e-5);
    EXPECT_TRUE(door->animator->isTriggerSet("win"));
    frames(2);
    EXPECT_EQ(door->animator->currentStateName(), "Win");
    doorObj->destroy();
    manObj->destroy();
    frames(1);
  }
}

TEST_F(ManTest, TheDoorsEffectEndsItself) {
  eng::GameObject* doorObj = place("Man/Door1", {2, 0, 0});
  eng::GameObject* manObj = engine.createObject("M");
  doorObj->getComponent<Door>()->onWin(manObj);
  eng::Ref<eng::GameObject> fx(engine.roots().back());
  ASSERT_EQ(fx->name(), "DoorArrive");
  frames(secondsToFrames(3));
  EXPECT_FALSE(fx) << "the arrival effect outlived its time";
}

TEST_F(ManTest, RunningIntoTheDoorWinsStopsHimAndTurnsTheDoor) {
  floor();
  // Leads on past the door at 3, so that a stop there is the door's doing and not the path's end.
  runPath({6});
  Man* man = hero(0);
  eng::GameObject* doorObj = place("Man/Door1", {3, 0, 0});
  frames(3);
  man->Escape();
  int frame = 0;
  while (!man->win && frame < 120) {
    frames(1);
    ++frame;
  }
  ASSERT_TRUE(man->win);
  EXPECT_LT(x(man), 3.0f);
  EXPECT_FLOAT_EQ(yaw(*doorObj), 90);
  EXPECT_EQ(vibrator.durations(), std::vector<int>{20});
  EXPECT_FLOAT_EQ(man->rb->velocity().x, 0);
  const float at = x(man);
  frames(2);
  EXPECT_EQ(man->animator->currentStateName(), "Win");
  frames(30);
  EXPECT_NEAR(x(man), at, 0.02f) << "the run ended at the door";
}

TEST_F(ManTest, AHeroStandingInTheDoorBeforeBeingFreedWinsToo) {
  floor();
  place("Man/Door1", {0, 0, 0});
  Man* man = hero(0);
  // No Escape() here: contact alone wins, even for a hero not yet freed.
  frames(3);
  EXPECT_TRUE(man->win);
  EXPECT_FALSE(man->hasStartEscape);
}

}  // namespace
