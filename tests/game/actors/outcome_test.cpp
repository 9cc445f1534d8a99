// How the actors end an attempt: through the level controller's onWin and onFail, late.
#include <gtest/gtest.h>

#include <vector>

#include "game/actors/coin.h"
#include "game/actors/man.h"
#include "game/level_play/game_controller.h"
#include "tests/game/actors/actor_fixture.h"

namespace {

using game::test::ActorTest;

class OutcomeTest : public ActorTest {
 protected:
  // The controller keeps state in statics that outlive a test, so they are cleared on both sides:
  // here against leftovers from an earlier test, and in the destructor for the next one.
  OutcomeTest() { GameController::resetStaticsForTests(); }
  ~OutcomeTest() override { GameController::resetStaticsForTests(); }

  // Frames until the controller has an outcome, up to `limit`.
  int framesUntilOutcome(int limit) {
    // A frame runs before each look, so the smallest result is 1. A caller that expects an exact
    // frame count fails on the -1 returned when the limit passes without an outcome.
    for (int n = 1; n <= limit; ++n) {
      frames(1);
      if (outcome() != "none") return n;
    }
    return -1;
  }
};

TEST_F(OutcomeTest, DeathFailsTheLevelTwoSecondsLater) {
  GameController* gc = controller();
  floor();
  Man* man = hero(0);
  frames(3);
  man->Die(true);
  EXPECT_EQ(framesUntilOutcome(200), secondsToFrames(2.0));
  EXPECT_EQ(outcome(), "fail");
  EXPECT_TRUE(gc->isOver);
}

TEST_F(OutcomeTest, EnteringTheDoorWinsOnePointFiveSecondsLaterEvenIfHeDiesMeanwhile) {
  struct Case {
    double dieAfter;  // seconds after the win, < 0 for never
  };
  for (Case c : {Case{-1}, Case{0}, Case{1.0}, Case{1.49}}) {
    SCOPED_TRACE(c.dieAfter);
    // Each round rebuilds the scene. The extra frame lets the destruction finish, and the report
    // is emptied so the last round's win cannot count for this one.
    for (eng::GameObject* r : engine.roots()) r->destroy();
    frames(1);
    engine.runReport() = {};
    controller();
    floor();
    runPath({6});
    place("Man/Door1", {2, 0, 0});
    Man* man = hero(0);
    frames(3);
    man->Escape();
    int n = 0;
    while (!man->win && n++ < 120) frames(1);
    ASSERT_TRUE(man->win);
    if (c.dieAfter == 0) man->Die(true);
    int waited = 0;
    if (c.dieAfter > 0) {
      frames(secondsToFrames(c.dieAfter));
      // Frames already spent are added back below. Dying after 1.0 s gives 60 waited plus 30 more,
      // still 90 from the win.
      waited = secondsToFrames(c.dieAfter);
      ASSERT_EQ(outcome(), "none");
      man->Die(true);
    }
    EXPECT_EQ(waited + framesUntilOutcome(200), secondsToFrames(1.5));
    EXPECT_EQ(outcome(), "win");
    // The latest death, at 1.49 s, would fail the level 3.49 s after the win. This wait ends at
    // 4.0 s, past that moment.
    frames(secondsToFrames(2.5));
    EXPECT_EQ(outcome(), "win") << "the later fail is ignored";
  }
}

TEST_F(OutcomeTest, DyingTwiceFailsOnce) {
  GameController* gc = controller();
  floor();
  Man* man = hero(0);
  frames(3);
  man->Die(true);
  frames(30);
  man->Die(true);
  // The first death's timer has 120 - 30 = 90 frames left. A timer restarted by the second call
  // would take 120.
  EXPECT_EQ(framesUntilOutcome(200), secondsToFrames(2.0) - 30);
  EXPECT_EQ(outcome(), "fail");
  frames(60);
  EXPECT_EQ(outcome(), "fail");
  EXPECT_TRUE(gc->isOver);
}

TEST_F(OutcomeTest, AHeroDestroyedBeforeHisTimerFiresEndsNothing) {
  controller();
  floor();
  Man* man = hero(0);
  frames(3);
  man->Die(true);
  frames(30);
  man->gameObject().destroy();  // a skin swap, say
  // Only 30 of the timer's 120 frames had passed, so three more seconds go well beyond its end.
  frames(secondsToFrames(3));
  EXPECT_EQ(outcome(), "none");
}

TEST_F(OutcomeTest, ThreeCoinsRunThroughGiveFortyFiveAndTheWinReportsThem) {
  GameController* gc = controller();
  floor();
  runPath({6});
  for (float cx : {1.0f, 2.0f, 3.0f}) place("Level/Coin", {cx, 0.8f, 0});
  place("Man/Door1", {5, 0, 0});
  Man* man = hero(0);
  frames(3);
  man->Escape();
  EXPECT_GT(framesUntilOutcome(600), 0);
  EXPECT_EQ(outcome(), "win");
  EXPECT_EQ(gc->bonusCoinCount, 45);
  EXPECT_EQ(engine.runReport().coins, 45);
  EXPECT_EQ(engine.findObjectsOfType<Money>().size(), 0u);
  EXPECT_EQ(vibrator.durations(), (std::vector<int>{20, 20, 20, 20})) << "three coins, one door";
}

}  // namespace
