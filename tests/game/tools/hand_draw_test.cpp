/*
 * Drives the pen with pointer presses and drags and checks the lines it leaves in the scene. A
 * stroke is pointAt and onPointerDown, any number of drags, then onPointerUp, with frames in
 * between so that the engine takes up each step. While it is drawn, a line is a row of Joint and
 * Bar children without a Rigidbody; releasing it adds the body and moves the pieces from the DRAW
 * layer to Default. The last test builds DrawObj lines directly, without the pen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/actors/lock.h"
#include "game/tools/draw_obj.h"
#include "game/tools/hand_draw.h"
#include "tests/game/tools/tool_fixture.h"

namespace game::test {
namespace {

using eng::Vec3;

class HandDrawTest : public ToolTest {
 protected:
  void SetUp() override {
    pen = tool<HandDraw>("Hand/HandDRAW");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use pen without
    // checking it.
    ASSERT_NE(pen, nullptr);
  }
  std::vector<DrawObj*> lines() { return engine.findObjectsOfType<DrawObj>(); }
  // The line's joints (pieces without a bar's stretch), in drawing order.
  static std::vector<Vec3> joints(DrawObj* line) {
    std::vector<Vec3> out;
    // Positions are read in world space, so the same helper serves a line being drawn and one that
    // has fallen.
    for (eng::Transform* c : line->transform().children())
      if (c->gameObject().name() == "Joint") out.push_back(c->position());
    return out;
  }
  void drag(Vec3 p) {
    // The pointer must be in place before onDrag, which takes its target from there.
    pointAt(p);
    pen->onDrag();
    frames(1);
  }

  HandDraw* pen = nullptr;
};

TEST_F(HandDrawTest, ATapLeavesOneJointThatFallsAsASmallBody) {
  pointAt({1, 2, 0});
  pen->onPointerDown();
  frames(1);
  pen->onPointerUp();
  ASSERT_EQ(lines().size(), 1u);
  DrawObj* line = lines()[0];
  // A single point has nothing to span, so there is a joint and no bar.
  ASSERT_EQ(line->transform().children().size(), 1u);
  EXPECT_LT(eng::distance(joints(line)[0], {1, 2, 0}), 1e-4f);
  auto* rb = line->getComponent<eng::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass(), DrawObj::kMass);
  frames(30);
  EXPECT_LT(joints(line)[0].y, 1.0f);
}

TEST_F(HandDrawTest, WhileDrawnTheLineIsFixedAndOnDrawThenFallsAsOnePieceInThePlane) {
  // The floor is centred at y = -3.5 and one unit high, so its top lies at -3, below the whole
  // stroke.
  wall("Floor", {0, -3.5f, 0}, {20, 1, 4});
  pointAt({-2, 1, 0});
  pen->onPointerDown();
  frames(1);
  // A hook of 40 bars: more pieces than a small body, so the large-body path is taken too.
  for (int i = 1; i <= 40; ++i) {
    // The two legs meet at t = 0.75 in (1.75, 1.225); the second then runs two units straight down
    // to y = -0.775.
    float t = static_cast<float>(i) / 40;
    drag(t < 0.75f ? Vec3{-2 + 5 * t, 1 + 0.3f * t, 0} : Vec3{1.75f, 1.225f - 8 * (t - 0.75f), 0});
  }
  DrawObj* line = pen->currentDrawObj.get();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->getComponent<eng::Rigidbody>(), nullptr);
  for (eng::Transform* c : line->transform().children())
    EXPECT_EQ(c->gameObject().layer(), layer("DRAW"));
  std::vector<Vec3> drawn = joints(line);
  // One joint from the press and one from each of the 40 drags.
  ASSERT_EQ(drawn.size(), 41u);
  frames(30);
  EXPECT_EQ(joints(line), drawn) << "weightless while drawn";

  pen->onPointerUp();
  EXPECT_EQ(pen->currentDrawObj.get(), nullptr);
  for (eng::Transform* c : line->transform().children())
    EXPECT_EQ(c->gameObject().layer(), layer("Default"));
  auto* rb = line->getComponent<eng::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->interpolation(), eng::RigidbodyInterpolation::Interpolate);
  EXPECT_EQ(rb->collisionDetectionMode(), eng::CollisionDetectionMode::Continuous);
  frames(150);  // falls, lands and tips over on the floor
  std::vector<Vec3> now = joints(line);
  EXPECT_LT(now[0].y, drawn[0].y - 1.0f);
  for (size_t i = 0; i < now.size(); ++i) {
    EXPECT_NEAR(now[i].z, 0.0f, 1e-3f) << i;
    for (size_t j = i + 1; j < now.size(); ++j)  // rigid: every pair keeps its distance
      EXPECT_NEAR(eng::distance(now[i], now[j]), eng::distance(drawn[i], drawn[j]), 1e-3f);
  }
  // The forward axis keeps pointing along z only if the body has not tipped about x or y.
  EXPECT_GT(line->transform().forward().z, 0.9999f) << "turned only about z";
}

TEST_F(HandDrawTest, AStrokeIntoAWallStopsTwoTenthsBackAndSlidesAlongItsNearSide) {
  wall("Wall", {2, 0, 0}, {1, 8, 2});  // near side at x = 1.5
  pointAt({0, 0, 0});
  pen->onPointerDown();
  frames(1);
  drag({1, 0, 0});
  drag({3, 0.5f, 0});  // beyond the wall: stops 0.2 back along its way from the hit point
  std::vector<Vec3> j = joints(pen->currentDrawObj.get());
  ASSERT_EQ(j.size(), 3u);
  // The way from (1, 0) to (3, 0.5) meets x = 1.5 after a quarter of its length, at y = 0.125.
  // Going 0.2 back along it puts the joint near (1.306, 0.077), just inside the lower bound of
  // 1.29 used below.
  Vec3 hitPoint{1.5f, 0.125f, 0};
  Vec3 expected = hitPoint + (Vec3{1, 0, 0} - hitPoint).normalized() * 0.2f;
  EXPECT_LT(eng::distance(j[2], expected), 1e-3f);
  for (int i = 1; i <= 6; ++i) drag({1.8f, 0.5f * i, 0});  // finger beyond, moving up
  j = joints(pen->currentDrawObj.get());
  for (size_t i = 2; i < j.size(); ++i) {
    EXPECT_GT(j[i].x, 1.29f) << i;
    EXPECT_LT(j[i].x, 1.5f - 0.01f) << i;  // 0.2 back along a steep way is nearer the wall
    // Joint 2 is the first one at the wall, so the climb is measured from joint 3 on.
    if (i > 2) {
      EXPECT_GT(j[i].y, j[i - 1].y) << "the pen slides up the wall";
    }
  }
  // The beam ends at the pen, not at the finger.
  EXPECT_LT(eng::distance(pen->lastPos, j.back()), 1e-5f);
  pen->onPointerUp();
}

TEST_F(HandDrawTest, APressOnAnObjectDrawsNothingAndOnALockRemovesIt) {
  struct Case {
    const char* layer;
    bool isLock;
  };
  for (Case c : {Case{"LOCK", true}, Case{"Default", false}}) {
    SCOPED_TRACE(c.layer);
    eng::GameObject* obj = wall("Thing", {1, 1, 0}, {1, 1, 1}, c.layer);
    if (c.isLock) obj->addComponent<Lock>();
    // The reference turns false once its object is destroyed, so it can still be asked after the
    // press, when the raw pointer may dangle.
    eng::Ref<eng::GameObject> ref(obj);
    pointAt({1, 1, 0});
    pen->onPointerDown();
    frames(1);
    pen->onPointerUp();
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(static_cast<bool>(ref), !c.isLock);
    // Clears the surviving object so that the next case starts with an empty spot.
    if (ref) ref->destroy();
    frames(1);
  }
}

TEST_F(HandDrawTest, APressJustAboveTheFloorDraws) {
  // The top is at y = 0 and the floor reaches 0.8 to either side of the drawing plane. A hit
  // beyond that plane must not count as pressing on an object.
  wall("Floor", {0, -0.5f, 0}, {20, 1, 1.6f});  // the aim ray would meet it past the plane
  pointAt({-2, 0.4f, 0});
  pen->onPointerDown();
  frames(1);
  pen->onPointerUp();
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(HandDrawTest, AStrokeStartingOnAnObjectStartsItsLineWhereItLeavesIt) {
  // The box covers x from -1 to 1, so the press and the drag to 0.5 are on it. The drag to 1.4 is
  // the first point outside and becomes the first joint, and 2.4 the second.
  wall("Box", {0, 1, 0}, {2, 2, 1});
  pointAt({0, 1, 0});
  pen->onPointerDown();
  frames(1);
  drag({0.5f, 1, 0});
  EXPECT_TRUE(lines().empty());
  drag({1.4f, 1, 0});  // off the box
  drag({2.4f, 1, 0});
  ASSERT_EQ(lines().size(), 1u);
  std::vector<Vec3> j = joints(lines()[0]);
  ASSERT_EQ(j.size(), 2u);
  EXPECT_LT(eng::distance(j[0], {1.4f, 1, 0}), 1e-3f);
  pen->onPointerUp();
}

TEST_F(HandDrawTest, EachBarSpansItsTwoPointsWhateverItsDirection) {
  eng::PrefabRef ref = eng::loadPrefab(engine, "Hand/Draw/Line");
  ASSERT_TRUE(ref);
  // The four diagonals cover each quadrant: an angle taken from y / x alone could not tell (1, 1)
  // from (-1, -1). The last two are straight, and the upward one has x = 0.
  for (Vec3 v : {Vec3{1, 1, 0}, Vec3{-1, 1, 0}, Vec3{1, -1, 0}, Vec3{-1, -1, 0}, Vec3{-2, 0, 0},
                 Vec3{0, 3, 0}}) {
    SCOPED_TRACE(v.x * 10 + v.y);
    DrawObj* line = eng::instantiate(engine, ref)->getComponent<DrawObj>();
    Vec3 a{0.5f, -0.5f, 0};
    line->drawStart(a);
    line->addPosition(a + v);
    eng::Transform* bar = nullptr;
    for (eng::Transform* c : line->transform().children())
      if (c->gameObject().name() == "Bar") bar = c;
    ASSERT_NE(bar, nullptr);
    // The bar's x scale is the distance itself and its centre the midpoint: for (1, 1) that is
    // about 1.414, centred at (1, 0).
    EXPECT_NEAR(bar->localScale().x, v.length(), 1e-4f);
    EXPECT_LT(eng::distance(bar->position(), a + v * 0.5f), 1e-4f);
    EXPECT_LT(eng::distance(bar->right(), v.normalized()), 1e-4f);
    EXPECT_LT(eng::distance(line->lastPos, a + v), 1e-5f);
    line->gameObject().destroy();
    // Gives the engine a frame to carry out the destruction before the next line is made.
    frames(1);
  }
}

}  // namespace
}  // namespace game::test
