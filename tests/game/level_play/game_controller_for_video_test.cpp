/*
 * Checks that the video controller swaps tools through changeHand, which takes the suffix of an
 * asset name, and passes pointer events on to the current tool. A frame runs after each change
 * before the tool is inspected.
 */
#include <gtest/gtest.h>

#include "game/level_play/game_controller_for_video.h"
#include "game/tools/hand_draw.h"
#include "game/tools/hand_ice.h"
#include "game/tools/hand_move.h"
#include "tests/game/tools/tool_fixture.h"

namespace game::test {
namespace {

using VideoControllerTest = ToolTest;

TEST_F(VideoControllerTest, ButtonsSwitchToolsByAssetSuffixAndAMissingOneKeepsTheTool) {
  auto* gc = engine.createObject("GameController")->addComponent<GameControllerForVideo>();
  frames(1);
  ASSERT_NE(dynamic_cast<HandMove*>(gc->hand.get()), nullptr) << "starts with the move tool";
  gc->changeHand("Ice");
  frames(1);
  EXPECT_NE(dynamic_cast<HandIce*>(gc->hand.get()), nullptr);
  gc->changeHand("Laser");  // no such asset
  frames(1);
  EXPECT_NE(dynamic_cast<HandIce*>(gc->hand.get()), nullptr);
  // Exactly one tool is left, so the replaced one is gone and the failed change added none.
  EXPECT_EQ(engine.findObjectsOfType<Hand>().size(), 1u);
  gc->changeHand("Draw");
  frames(1);
  ASSERT_NE(dynamic_cast<HandDraw*>(gc->hand.get()), nullptr);
  // Touches go straight to the tool, whatever the draw switch of the levels says.
  pointAt({1, 2, 0});
  gc->onPointerDown();
  gc->onPointerUp();
  EXPECT_EQ(engine.findObjectsOfType<DrawObj>().size(), 1u);
  // Using this controller records neither a win nor a fail.
  EXPECT_EQ(engine.runReport().outcome, "none");
}

}  // namespace
}  // namespace game::test
