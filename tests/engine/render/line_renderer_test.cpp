#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"

namespace eng {
namespace {

class LineTest : public ::testing::Test {
 protected:
  LineTest() {
    renderer = engine.addModule(std::make_unique<Renderer>());
    engine.createObject("Camera")->addComponent<Camera>()->transform().setPosition({0, 0, -10});
  }
  // The stream vertices of the only draw call of the last frame.
  std::vector<StreamVertex> drawn() {
    const RenderFrame& f = renderer->frameData();
    EXPECT_EQ(f.calls.size(), 1u);
    std::vector<StreamVertex> out;
    if (f.calls.empty()) return out;
    uint32_t lo = UINT32_MAX, hi = 0;
    for (uint32_t i = 0; i < f.calls[0].indexCount; ++i) {
      lo = std::min(lo, f.indices[f.calls[0].firstIndex + i]);
      hi = std::max(hi, f.indices[f.calls[0].firstIndex + i]);
    }
    out.assign(f.vertices.begin() + lo, f.vertices.begin() + hi + 1);
    return out;
  }
  Engine engine;
  Renderer* renderer;
};

TEST_F(LineTest, BandHasItsWidthsAndColoursAtTheEnds) {
  auto* line = engine.createObject("Line")->addComponent<LineRenderer>();
  line->setPositions({{-2, 0, 0}, {2, 0, 0}});
  line->startWidth = 1;
  line->endWidth = 0.5f;
  line->startColor = {1, 0, 0, 1};
  line->endColor = {0, 0, 1, 1};
  engine.step();
  auto v = drawn();
  ASSERT_EQ(v.size(), 4u);
  // Facing the camera: the band spreads in y.
  EXPECT_NEAR(distance(v[0].position, v[1].position), 1, 1e-4f);
  EXPECT_NEAR(distance(v[2].position, v[3].position), 0.5f, 1e-4f);
  EXPECT_NEAR(v[2].position.x, 2, 1e-4f);
  EXPECT_EQ(v[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(v[3].color, Color(0, 0, 1, 1));
  // Stretch mode: u runs 0..1 over the line.
  EXPECT_EQ(v[0].uv.x, 0);
  EXPECT_EQ(v[3].uv.x, 1);
}

TEST_F(LineTest, LocalPointsFollowTheObjectAndDisabledLinesDrawNothing) {
  GameObject* go = engine.createObject("Line");
  go->transform().setPosition({5, 1, 0});
  auto* line = go->addComponent<LineRenderer>();
  line->useWorldSpace = false;
  line->setPositionCount(3);
  line->setPosition(1, {1, 0, 0});
  line->setPosition(2, {1, 1, 0});
  line->setPosition(7, {9, 9, 9});  // out of range: ignored
  EXPECT_EQ(line->positionCount(), 3);
  auto w = line->worldPositions();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[2], Vec3(6, 2, 0));
  line->textureMode = LineTextureMode::Tile;
  engine.step();
  auto v = drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[5].uv.x, 2, 1e-5f);  // two world units along

  line->setEnabled(false);
  engine.step();
  EXPECT_TRUE(renderer->frameData().calls.empty());
  line->setEnabled(true);
  line->setPositionCount(1);  // one point is no line
  engine.step();
  EXPECT_TRUE(renderer->frameData().calls.empty());
}

TEST_F(LineTest, TrailDropsPointsAsItMovesAndForgetsOldOnes) {
  GameObject* go = engine.createObject("Bullet");
  auto* trail = go->addComponent<TrailRenderer>();
  trail->time = 0.1f;
  trail->minVertexDistance = 0.5f;
  for (int i = 0; i < 4; ++i) {
    go->transform().setPosition({i * 1.0f, 0, 0});
    engine.step();
  }
  EXPECT_EQ(trail->positionCount(), 4);
  // Still for a while: the points older than 0.1 s go, the newest stays with the object.
  for (int i = 0; i < 7; ++i) engine.step();
  EXPECT_LE(trail->positionCount(), 1);
  EXPECT_TRUE(renderer->frameData().calls.empty());

  go->transform().setPosition({3.2f, 0, 0});  // under minVertexDistance: no new point
  engine.step();
  EXPECT_LE(trail->positionCount(), 1);
  go->transform().setPosition({5, 0, 0});
  engine.step();
  auto v = drawn();
  ASSERT_GE(v.size(), 4u);
  EXPECT_NEAR(v[0].position.x, 5, 1e-4f);  // the start is at the object
}

}  // namespace
}  // namespace eng
