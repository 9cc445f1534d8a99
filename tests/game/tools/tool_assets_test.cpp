#include <gtest/gtest.h>

#include <string>

#include "game/tools/hand_draw.h"
#include "game/tools/hand_gun.h"
#include "game/tools/hand_ice.h"
#include "game/tools/hand_move.h"
#include "game/tools/hand_scale.h"
#include "tests/game/tools/tool_fixture.h"

namespace game::test {
namespace {

using ToolAssetsTest = ToolTest;

const eng::Vec3 kAnchorAtRest{0, 4.5f + 1.6f * (0.12f * 0.76604f - 0.58f * 0.64279f),
                              -1.5f + 1.6f * (0.12f * 0.64279f + 0.58f * 0.76604f)};

// The level controller loads "Hand/Hand" + the upper-case kind, the video scenes' buttons
// pass mixed-case suffixes; both must reach the same tool, with its anchor under its model.
TEST_F(ToolAssetsTest, EveryToolNameReachesItsToolWithAnAnchorAndABeam) {
  struct Case {
    const char* path;
    bool (*isRight)(Hand*);
  };
  const Case cases[] = {
      {"Hand/HandMOVE", [](Hand* h) { return dynamic_cast<HandMove*>(h) != nullptr; }},
      {"Hand/HandMove", [](Hand* h) { return dynamic_cast<HandMove*>(h) != nullptr; }},
      {"Hand/HandSCALE", [](Hand* h) { return dynamic_cast<HandScale*>(h) != nullptr; }},
      {"Hand/HandScale", [](Hand* h) { return dynamic_cast<HandScale*>(h) != nullptr; }},
      {"Hand/HandICE", [](Hand* h) { return dynamic_cast<HandIce*>(h) != nullptr; }},
      {"Hand/HandIce", [](Hand* h) { return dynamic_cast<HandIce*>(h) != nullptr; }},
      {"Hand/HandDRAW", [](Hand* h) { return dynamic_cast<HandDraw*>(h) != nullptr; }},
      {"Hand/HandDraw", [](Hand* h) { return dynamic_cast<HandDraw*>(h) != nullptr; }},
      {"Hand/HandGun", [](Hand* h) { return dynamic_cast<HandGun*>(h) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    eng::GameObject* go = eng::instantiatePrefab(engine, c.path);
    ASSERT_NE(go, nullptr);
    Hand* h = go->getComponent<Hand>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(c.isRight(h));
    eng::Transform* anchor = go->transform().find("Model/ShootAnchor");
    ASSERT_NE(anchor, nullptr);
    // Recorded solutions were made with the beam starting here; a new hand look must not move it.
    EXPECT_LT(eng::distance(anchor->position(), kAnchorAtRest), 1e-4f);
    EXPECT_NE(h->animator.get(), nullptr);
    go->destroy();
    frames(1);
  }
}

}  // namespace
}  // namespace game::test
