#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/vibrator.h"
#include "game/actors/effects/velk_laser2_new.h"
#include "game/actors/effects/velk_laser_new1.h"
#include "game/tools/hand_draw.h"
#include "game/tools/hand_gun.h"
#include "game/tools/hand_ice.h"
#include "game/tools/hand_move.h"
#include "game/tools/hand_scale.h"
#include "tests/game/tools/tool_fixture.h"

namespace game::test {
namespace {

using eng::Vec3;

class HandTest : public ToolTest {
 protected:
  int beams() const {
    return static_cast<int>(engine.findObjectsOfType<Velk_Laser_new1>().size() +
                            engine.findObjectsOfType<Velk_Laser2_new>().size());
  }
  static int count(const std::string& text, std::string_view what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

const char* const kToolPaths[] = {"Hand/HandMOVE", "Hand/HandSCALE", "Hand/HandICE",
                                  "Hand/HandDRAW", "Hand/HandGun"};

// The beam's life is the same in every tool: one beam from the press, started at the
// fingertip; a release lets it fade for a second; a quick new press removes the fading one.
TEST_F(HandTest, EveryToolKeepsOneBeamFromItsFingertipAndLetsItGoASecondAfterRelease) {
  for (const char* path : kToolPaths) {
    SCOPED_TRACE(path);
    Hand* h = tool<Hand>(path);
    ASSERT_NE(h, nullptr);
    eng::Transform* anchor = h->gameObject().transform().find("Model/ShootAnchor");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(h->shootAnchor.get(), &anchor->gameObject());
    EXPECT_EQ(h->hand.get(), &h->gameObject().transform().find("Model")->gameObject());
    EXPECT_TRUE(h->laserPrefab);

    pointAt({2, 2, 0});
    h->onPointerDown();
    ASSERT_EQ(beams(), 1);
    // Made at the anchor as it was at the press (the model has just turned toward the touch).
    Vec3 start = anchor->position();
    auto beamAt = [&] {
      std::vector<eng::Transform*> all;
      for (auto* b : engine.findObjectsOfType<Velk_Laser_new1>()) all.push_back(&b->transform());
      for (auto* b : engine.findObjectsOfType<Velk_Laser2_new>()) all.push_back(&b->transform());
      return all.front()->position();
    };
    EXPECT_LT(eng::distance(beamAt(), start), 1e-3f);
    pointAt({2.5f, 2, 0});
    h->onDrag();
    frames(2);
    EXPECT_EQ(beams(), 1);
    h->onPointerUp();
    frames(20);
    EXPECT_EQ(beams(), 1) << "fading";

    h->onPointerDown();
    EXPECT_EQ(beams(), 1) << "the fading beam went at once";
    h->onPointerUp();
    frames(58);
    EXPECT_EQ(beams(), 1);
    frames(3);
    EXPECT_EQ(beams(), 0);
    h->gameObject().destroy();
    frames(1);
  }
}

// A tool object made without a beam template still answers the finger (the buzz) and says
// what is missing once, not at every drag.
TEST_F(HandTest, AToolWithoutABeamTemplateStillWorksAndSaysSoOnce) {
  eng::ScopedRecordingVibrator vib;
  std::vector<Hand*> bare;
  auto add = [&](auto* t) { bare.push_back(t); };
  add(engine.createObject("BareMove")->addComponent<HandMove>());
  add(engine.createObject("BareScale")->addComponent<HandScale>());
  add(engine.createObject("BareIce")->addComponent<HandIce>());
  add(engine.createObject("BareDraw")->addComponent<HandDraw>());
  add(engine.createObject("BareGun")->addComponent<HandGun>());
  frames(1);
  for (Hand* h : bare) {
    SCOPED_TRACE(h->gameObject().name());
    eng::LogCapture log;
    vib.recorder().clear();
    for (int gesture = 0; gesture < 2; ++gesture) {
      pointAt({1, 1, 0});
      h->onPointerDown();
      pointAt({1.5f, 1, 0});
      h->onDrag();
      frames(1);
      h->onPointerUp();
    }
    EXPECT_EQ(vib.durations(), (std::vector<int>{10, 10}));
    EXPECT_EQ(beams(), 0);
    EXPECT_EQ(count(log.text(), "has no beam template"), 1) << log.text();
    EXPECT_TRUE(log.contains("'" + h->gameObject().name() + "'")) << log.text();
  }
}

}  // namespace
}  // namespace game::test
