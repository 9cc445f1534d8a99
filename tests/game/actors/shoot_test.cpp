/*
 * Tests the shooting scenes from the bullet up to the controller that runs them. A hero gets a
 * gun, aims by pointer and fires; the bullet flies in planned stretches, turns off walls and kills
 * what it crosses. The first fixture places prefabs and fires directly, while the second adds a
 * controller with one hero and two enemies and drives it through pointer calls and deaths. Actors
 * need a frame to start before they are used, and timings are counted in frames at 60 a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/instantiate.h"
#include "game/actors/bullet.h"
#include "game/actors/enemy2.h"
#include "game/actors/man_shoot.h"
#include "game/level_play/game_controller_for_video_shoot.h"
#include "game/tools/hand_gun.h"
#include "sdk/ik/arm_ik.h"
#include "tests/game/tools/tool_fixture.h"

namespace game::test {
namespace {

using eng::Vec3;

class ShootTest : public ToolTest {
 protected:
  // The level index is static and survives from test to test, so each one starts by resetting it.
  ShootTest() { GameControllerForVideoShoot::resetForTests(); }
  eng::GameObject* place(std::string_view prefab, Vec3 at) {
    eng::PrefabRef ref = eng::loadPrefab(engine, prefab);
    EXPECT_TRUE(ref) << prefab;
    // A failed expectation does not end the test, so a prefab that cannot be loaded is reported
    // and null is returned.
    return ref ? eng::instantiate(engine, ref, at, eng::Quat::identity()) : nullptr;
  }
  ManShoot* hero(Vec3 at) { return place("Shoot/ManShoot", at)->getComponent<ManShoot>(); }
  Enemy2* enemy(Vec3 at) { return place("Shoot/Enemy2", at)->getComponent<Enemy2>(); }
  eng::GameObject* wallBox(Vec3 c, Vec3 size) { return wall("Wall", c, size, "WALL"); }
  // Fires the gun of an armed hero from `from` along `dir`.
  Bullet* fire(ManShoot* man, Vec3 from, Vec3 dir) {
    man->handGun->shoot(from, dir);
    // No other bullet is alive when a test here calls this, so the last one found is the one just
    // fired.
    std::vector<Bullet*> all = engine.findObjectsOfType<Bullet>();
    return all.empty() ? nullptr : all.back();
  }
};

TEST_F(ShootTest, ABulletBouncesWithTheAngleItCameInAndRestartsJustOffTheWall) {
  // A wall face at x = 2 (normal -x) and a floor face at y = -2 (normal +y).
  wallBox({2.5f, 0, 0}, {1, 20, 2});
  // This box spans only x -1.5 to 1.5, so each shot meets one face. The direction (1, -0.5)
  // reaches the wall at (2, -1) and clears the floor box, while (0.3, -1) lands on it at (0.6,
  // -2).
  wallBox({0, -2.5f, 0}, {3, 1, 2});
  struct Case {
    Vec3 dir;
    Vec3 after;
  };
  const Case cases[] = {
      {{1, 0, 0}, {-1, 0, 0}},
      {{1, 1, 0}, {-1, 1, 0}},
      {{1, -0.5f, 0}, {-1, -0.5f, 0}},
      {{0.3f, -1, 0}, {0.3f, 1, 0}},
  };
  ManShoot* man = hero({-3, -2, 0});
  frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir.x * 100 + c.dir.y);
    Bullet* b = fire(man, {0, 0, 0}, c.dir);
    ASSERT_NE(b, nullptr);
    frames(1);  // start: the first stretch is planned
    // Read before the bounce, because the bullet then plans a new stretch. The old end is the wall
    // point that the new start is compared with.
    Vec3 hit = b->endPos;
    for (int i = 0; i < 30 && !b->reflected; ++i) frames(1);
    ASSERT_TRUE(b->reflected);
    Vec3 want = c.after.normalized();
    EXPECT_LT(eng::distance(b->rb->velocity().normalized(), want), 1e-3f);
    EXPECT_NEAR(b->rb->velocity().length(), 45.0f, 1e-2f);
    // The new stretch begins 0.01 along the outgoing direction, which keeps the start off the face
    // it has just hit.
    EXPECT_LT(eng::distance(b->startPos, hit + want * 0.01f), 1e-3f);
    b->gameObject().destroy();
    frames(1);
  }
}

TEST_F(ShootTest, ABulletFiredThroughTheHeroSparesHimUntilItHasBouncedAndKillsEveryEnemy) {
  wallBox({4.5f, 1, 0}, {1, 10, 2});  // face at x = 4
  ManShoot* man = hero({0, 0, 0});
  Enemy2* near = enemy({2, 0, 0});
  Enemy2* far = enemy({3, 0, 0});
  frames(1);
  man->haveGun();
  // From behind his back straight through his body, both enemies and back off the wall.
  Bullet* b = fire(man, {-1.5f, 1, 0}, {1, 0, 0});
  // At 45 units a second the bullet covers 0.75 a frame, so six frames take it at most 4.5 units,
  // to x = 3. That is past the hero at 0 but short of the wall at 4.
  for (int i = 0; i < 6; ++i) frames(1);
  EXPECT_FALSE(b->reflected);
  EXPECT_FALSE(man->isDead) << "an unbounced bullet passes through him";
  for (int i = 0; i < 30 && !man->isDead; ++i) frames(1);
  EXPECT_TRUE(near->isDead);
  EXPECT_TRUE(far->isDead);
  EXPECT_TRUE(b->reflected);
  EXPECT_TRUE(man->isDead) << "back off the wall, it kills him";
  EXPECT_EQ(engine.runReport().outcome, "fail");
}

TEST_F(ShootTest, ABulletLivesTwoSecondsWithOrWithoutAWall) {
  ManShoot* man = hero({0, 0, 0});
  frames(1);
  eng::Ref<Bullet> b(fire(man, {0, 1, 0}, {0, 1, 0}));
  frames(1);
  // With nothing in the way a stretch is 100 units long: from y = 1 up to 101.
  EXPECT_LT(eng::distance(b->endPos, {0, 101, 0}), 1e-3f);
  // With the frame above this makes 119, one short of two seconds. Two more frames pass the limit
  // of 120.
  frames(118);
  EXPECT_TRUE(b);
  frames(2);
  EXPECT_FALSE(b);
}

TEST_F(ShootTest, TheGunIsHandedOverByAPressOnTheHeroOrADragThatCrossesHimWhateverIsInBetween) {
  for (bool byDrag : {false, true}) {
    SCOPED_TRACE(byDrag ? "drag" : "press");
    ManShoot* man = hero({2, 0, 0});
    HandGun* tool = this->tool<HandGun>("Hand/HandGun");
    eng::Vec3 a = anchorOf(&tool->gameObject());
    // The box sits halfway between the tool's anchor and the point on the hero, so the hand-over
    // must work even with the straight line blocked.
    wallBox((a + Vec3{2, 1, 0}) * 0.5f, {0.5f, 0.5f, 0.5f});  // on the beam's way
    frames(1);
    EXPECT_FALSE(man->hasGun());
    // A drag starts at x = -2, away from the hero, and must not arm him on the press. The steps
    // below then bring the pointer to him at x = 2.
    pointAt(byDrag ? Vec3{-2, 1, 0} : Vec3{2, 1, 0});
    tool->onPointerDown();
    EXPECT_EQ(man->hasGun(), !byDrag);
    for (float x : {-1.0f, 0.0f, 1.0f, 2.0f}) {
      // Stops at the hand-over, so a further drag cannot change the aim that is checked below.
      if (man->hasGun()) break;
      pointAt({x, 1, 0});
      tool->onDrag();
    }
    EXPECT_TRUE(man->hasGun());
    ASSERT_TRUE(tool->laser);
    EXPECT_FALSE(tool->laser->Laser->enabled()) << "the beam fades at the hand-over";
    EXPECT_FALSE(tool->laser->transform().find("Hit/Gun")->gameObject().activeSelf());
    // Aiming at the hand-over point: arm at full length toward it.
    Vec3 s = man->shoulderTransform->transform().position();
    Vec3 h = man->handTransform->transform().position();
    EXPECT_NEAR(eng::distance(s, h), man->handShoulderDis, 1e-4f);
    // A dot product above 0.999 allows the arm to be about 2.5 degrees off the target.
    EXPECT_GT(eng::dot((h - s).normalized(), (Vec3{2, 1, 0} - s).normalized()), 0.999f);
    // The wall is looked up by name, so it has to go before the next round makes another one with
    // the same name.
    for (eng::GameObject* o : {&man->gameObject(), &tool->gameObject(), engine.find("Wall")})
      o->destroy();
    frames(1);
  }
}

TEST_F(ShootTest, TheArmSolverReachesATargetWithinReachAndPointsStraightBeyond) {
  struct Case {
    Vec3 target;
    bool reachable;
  };
  // The arm's two parts add up to 0.3 + 0.28 = 0.58. The first two targets are about 0.36 and 0.40
  // away, within reach; the others are more than 2 units away.
  const Case cases[] = {{{0.3f, -0.2f, 0}, true},
                        {{-0.2f, 0.35f, 0}, true},
                        {{2, 1, 0}, false},
                        {{-1, -3, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.x * 10 + c.target.y);
    Vec3 elbow, wrist;
    sdk::ArmIK::solvePoints({0, 0, 0}, 0.3f, 0.28f, c.target, 1, elbow, wrist);
    EXPECT_NEAR(elbow.length(), 0.3f, 1e-4f);
    EXPECT_NEAR(eng::distance(elbow, wrist), 0.28f, 1e-4f);
    if (c.reachable) {
      EXPECT_LT(eng::distance(wrist, c.target), 1e-3f);
    } else {
      // Out of reach, the elbow lies on the line to the target and the wrist ends at the full
      // 0.58.
      EXPECT_GT(eng::dot(elbow.normalized(), c.target.normalized()), 0.9999f);
      EXPECT_NEAR(wrist.length(), 0.58f, 1e-4f);
    }
  }
  // In the figure, the drawn forearm ends where the hand is put.
  ManShoot* man = hero({0, 0, 0});
  frames(1);
  man->haveGun();
  pointAt({3, 4, 0});
  man->onTouch();
  frames(1);
  Vec3 wristNow = man->transform().find("Body/ShoulderR/Elbow/Wrist")->position();
  EXPECT_LT(eng::distance(wristNow, man->handTransform->transform().position()), 2e-3f);
}

// ---- The shooting scenes' controller --------------------------------------------------------

class ShootControllerTest : public ShootTest {
 protected:
  void SetUp() override {
    eng::GameObject* go = engine.createObject("GameController");
    // The actors are placed before the controller is added, so they exist when its first frame
    // runs.
    man = hero({-3, 0, 0});
    a = enemy({2, 0, 0});
    b = enemy({3, 0, 0});
    gc = go->addComponent<GameControllerForVideoShoot>();
    frames(1);
  }
  GameControllerForVideoShoot* gc = nullptr;
  ManShoot* man = nullptr;
  Enemy2 *a = nullptr, *b = nullptr;
};

TEST_F(ShootControllerTest, TheRunGoesTwoToSixThenOneAgainAndNeverBack) {
  std::vector<std::string> seen;
  for (int i = 0; i < 7; ++i) {
    // The index is 0 after the reset and is raised before each name is read. Indexes 1 to 5 give
    // scenes 2 to 6, 6 wraps to scene 1, and 7 gives scene 2 again.
    ++GameControllerForVideoShoot::levelIndex;
    seen.push_back(GameControllerForVideoShoot::nextSceneName());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"ForVideoShoot2", "ForVideoShoot3", "ForVideoShoot4",
                                            "ForVideoShoot5", "ForVideoShoot6", "ForVideoShoot1",
                                            "ForVideoShoot2"}));
}

TEST_F(ShootControllerTest, TheGestureThatFetchesTheGunAimsWithItsDragsAndFiresAtItsRelease) {
  ASSERT_TRUE(gc->hand);
  pointAt({-3, 1, 0});
  gc->onPointerDown();
  EXPECT_TRUE(man->hasGun());
  pointAt({0, 4, 0});
  gc->onDrag();
  // The aim is measured from a point 0.1 beside and 1.24 above the hero's origin at x = -3, not
  // from the origin itself.
  EXPECT_GT(
      eng::dot(man->lastDir.normalized(), (Vec3{0, 4, 0} - Vec3{-2.9f, 1.24f, 0}).normalized()),
      0.9999f);
  EXPECT_TRUE(man->handGun->line->enabled());
  // Dragging shows the aiming line but fires nothing. The release makes the one bullet and hides
  // the line.
  EXPECT_TRUE(engine.findObjectsOfType<Bullet>().empty());
  gc->onPointerUp();
  EXPECT_EQ(engine.findObjectsOfType<Bullet>().size(), 1u);
  EXPECT_FALSE(man->handGun->line->enabled());
}

TEST_F(ShootControllerTest, TheLastEnemyDyingWithTheHeroAliveMovesOnThreeSecondsLater) {
  a->die(true);
  // Longer than the 180 frames of the delay, so a countdown wrongly started by the first death
  // would have shown by now.
  frames(200);
  EXPECT_EQ(GameControllerForVideoShoot::levelIndex, 0) << "one enemy still stands";
  b->die(true);
  b->die(true);  // a second hit in the same step moves the run on once
  // The delay is 180 frames. After 179 the index must still be 0, and two more frames take it past
  // the end.
  frames(179);
  EXPECT_EQ(GameControllerForVideoShoot::levelIndex, 0);
  frames(2);
  EXPECT_EQ(GameControllerForVideoShoot::levelIndex, 1);
  EXPECT_EQ(engine.runReport().outcome, "win");
}

TEST_F(ShootControllerTest, AHeroWhoDiesBeforeOrAfterTheLastEnemyStopsTheRun) {
  for (bool diesFirst : {false, true}) {
    SCOPED_TRACE(diesFirst ? "hero first" : "enemies first");
    GameControllerForVideoShoot::resetForTests();
    if (diesFirst) man->Die();
    a->die(true);
    b->die(true);
    frames(60);
    if (!diesFirst) man->Die();  // within the 3 s
    // In the round where the enemies die first, the hero dies 60 frames into the 180. These 240
    // frames run well beyond the remaining 120.
    frames(240);
    EXPECT_EQ(GameControllerForVideoShoot::levelIndex, 0);
    if (diesFirst) break;
    // Fresh actors for the second round.
    for (eng::GameObject* o : {&man->gameObject(), &a->gameObject(), &b->gameObject()})
      o->destroy();
    frames(1);
    man = hero({-3, 0, 0});
    a = enemy({2, 0, 0});
    b = enemy({3, 0, 0});
    // The controller still refers to the hero destroyed above, so it is pointed at the new one
    // before the next round.
    gc->manShoot.reset(man);
    frames(1);
  }
}

}  // namespace
}  // namespace game::test
