/*
 * Holds the scale tool's beam on bodies and locks and checks how they change over time. A press or
 * drag only aims; the effect comes with the frames that follow, so the tests run frames between
 * the pointer call and the check. Shrinking goes by game time and stops at 0.6 of the starting
 * scale, where the body is held in place until the beam leaves it.
 */
#include <gtest/gtest.h>

#include "game/actors/lock.h"
#include "game/tools/hand_deal_scale.h"
#include "game/tools/hand_scale.h"
#include "tests/game/tools/tool_fixture.h"

namespace game::test {
namespace {

using eng::Vec3;

class HandScaleTest : public ToolTest {
 protected:
  void SetUp() override {
    scaler = tool<HandScale>("Hand/HandSCALE");
    ASSERT_NE(scaler, nullptr);
  }
  // Pass false for withGround when the test needs the block to fall freely once nothing holds it.
  eng::GameObject* shrinkable(Vec3 at, bool withGround = true) {
    if (withGround) wall("Ground", {0, -0.5f, 0}, {50, 1, 50});
    eng::GameObject* b = body("Block", at);
    b->addComponent<HandDealScale>();
    return b;
  }
  int beams() const { return static_cast<int>(engine.findObjectsOfType<Velk_Laser2_new>().size()); }

  HandScale* scaler = nullptr;
};

TEST_F(HandScaleTest, HoldingTheBeamShrinksEvenlyDownToTheFloor) {
  eng::GameObject* block = shrinkable({0, 0.5f, 0});
  EXPECT_EQ(block->getComponent<HandDealScale>()->initScale, Vec3::one());
  pointAt({0, 0.5f, 0});
  scaler->onPointerDown();
  // Shrinking takes 0.4 a second, so half a second brings the scale from 1 to 0.8. The floor of
  // 0.6 is reached after about 60 frames, and the remaining frames must not go below it.
  frames(30);
  Vec3 s = block->transform().localScale();
  EXPECT_NEAR(s.x, 0.8f, 0.01f);
  EXPECT_FLOAT_EQ(s.y, s.x);
  EXPECT_FLOAT_EQ(s.z, s.x);
  frames(150);
  s = block->transform().localScale();
  EXPECT_LE(s.x, 0.6f + 1e-4f);
  EXPECT_GE(s.x, 0.6f - 0.4f / 60.0f - 1e-4f);  // at most one frame's step below
  scaler->onPointerUp();
}

TEST_F(HandScaleTest, AtTheFloorTheBodyIsHeldStillUntilTheBeamLeaves) {
  eng::GameObject* block = shrinkable({0, 2, 0}, false);
  // Set after the component was added at scale 1, so 0.6 counts as the floor and not as a new
  // starting size.
  block->transform().setLocalScale(Vec3::one() * 0.6f);  // already at the floor of scale 1
  auto* rb = block->getComponent<eng::Rigidbody>();
  pointAt({0, 2, 0});
  scaler->onPointerDown();
  frames(30);
  EXPECT_FLOAT_EQ(block->transform().localScale().x, 0.6f);
  EXPECT_NEAR(rb->velocity().length(), 0.0f, 1e-5f);
  float heldY = block->transform().position().y;
  EXPECT_GT(heldY, 1.8f);  // a free fall would have taken it down more than one unit

  pointAt({-4, 4, 0});  // off the block
  scaler->onDrag();
  frames(30);
  // With the beam gone the block falls again, while its scale stays at the floor.
  EXPECT_LT(block->transform().position().y, heldY - 0.5f);
  EXPECT_FLOAT_EQ(block->transform().localScale().x, 0.6f);
  scaler->onPointerUp();
}

TEST_F(HandScaleTest, ALockGoesTheFirstFrameTheBeamIsOnIt) {
  eng::GameObject* lock = wall("Lock", {1, 1, 0}, {0.8f, 0.8f, 0.6f}, "LOCK");
  lock->addComponent<Lock>();
  eng::Ref<eng::GameObject> ref(lock);
  pointAt({1, 1, 0});
  scaler->onPointerDown();
  // The press alone leaves the lock in place; the first frame with the beam on it removes it.
  EXPECT_TRUE(ref);
  frames(1);
  EXPECT_FALSE(ref);
  scaler->onPointerUp();
}

TEST_F(HandScaleTest, OnlyACoinInTheWayLetsTheBeamThrough) {
  struct Case {
    const char* layer;
    bool shrinks;
  };
  for (Case c : {Case{"MONEY", true}, Case{"Default", false}}) {
    SCOPED_TRACE(c.layer);
    eng::GameObject* block = shrinkable({0, 0.5f, 0});
    pointAt({0, 0.5f, 0});
    scaler->onPointerDown();  // the hand turns toward the block first
    Vec3 a = anchorOf(&scaler->gameObject());
    eng::GameObject* coin =
        wall("Coin", (a + Vec3{0, 0.5f, 0}) * 0.5f, {0.6f, 0.6f, 0.6f}, c.layer);
    frames(10);
    EXPECT_EQ(block->transform().localScale().x < 0.99f, c.shrinks);
    scaler->onPointerUp();
    // The ground goes as well, since shrinkable() builds a new one for each case.
    for (eng::GameObject* o : {coin, block, engine.find("Ground")}) o->destroy();
    frames(1);
  }
}

TEST_F(HandScaleTest, NothingShrinksWhileTimeStandsStill) {
  eng::GameObject* block = shrinkable({0, 0.5f, 0});
  pointAt({0, 0.5f, 0});
  scaler->onPointerDown();
  // Frames still run at time scale 0 but no game time passes, so a shrink counted in frames would
  // fail here.
  engine.time().setTimeScale(0);
  frames(30);
  EXPECT_FLOAT_EQ(block->transform().localScale().x, 1.0f);
  engine.time().setTimeScale(1);
  frames(1);
  EXPECT_LT(block->transform().localScale().x, 1.0f);
  scaler->onPointerUp();
}

TEST_F(HandScaleTest, BeamLifeOneBeamAfterAQuickPressAndItFollowsTheAim) {
  pointAt({0, 0.5f, 0});
  scaler->onPointerDown();
  frames(2);
  ASSERT_NE(scaler->laser.get(), nullptr);
  pointAt({3, 1, 0});
  scaler->onDrag();
  eng::Transform* model = scaler->gameObject().transform().find("Model");
  // Both are unit vectors, so a dot product of 1 means the same direction. No frame follows the
  // drag, so onDrag must turn the beam itself.
  EXPECT_NEAR(eng::dot(scaler->laser->transform().forward(), model->forward()), 1.0f, 1e-4f);

  scaler->onPointerUp();
  // The tool still refers to the released beam, which lets the test follow it until the next press
  // removes it.
  eng::Ref<Velk_Laser2_new> fading = scaler->laser;
  EXPECT_EQ(fading->transform().parent(), nullptr);  // left where it was, dissolving
  frames(20);
  scaler->onPointerDown();
  EXPECT_FALSE(fading);
  EXPECT_EQ(beams(), 1);
  scaler->onPointerUp();
  frames(61);
  EXPECT_EQ(beams(), 0);
}

}  // namespace
}  // namespace game::test
