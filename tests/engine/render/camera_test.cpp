#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"

namespace eng {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    renderer = engine.addModule(std::make_unique<Renderer>());
    GameObject* go = engine.createObject("Main Camera");
    go->setTag("MainCamera");
    go->transform().setPosition({0, 1, -10});
    cam = go->addComponent<Camera>();
  }
  Engine engine;
  Renderer* renderer;
  Camera* cam;
};

TEST_F(CameraTest, HeadlessScreenIsVirtualPortrait) {
  EXPECT_EQ(screenSize(engine), Vec2(1080, 1920));
  EXPECT_EQ(screenWidth(engine), 1080);
  renderer->setVirtualScreenSize({720, 1280});
  EXPECT_EQ(screenHeight(engine), 1280);
  EXPECT_FLOAT_EQ(cam->aspect(), 720.0f / 1280.0f);
}

TEST_F(CameraTest, AxesProjectRightAndUpOfTheCentre) {
  const Vec2 centre{540, 960};
  struct Case {
    Vec3 world;
    int dx, dy;  // expected sign of the offset from the centre
  } cases[] = {
      {{0, 1, 0}, 0, 0}, {{1, 1, 0}, 1, 0},  {{-1, 1, 0}, -1, 0},
      {{0, 2, 0}, 0, 1}, {{0, 0, 0}, 0, -1}, {{2, 3, 5}, 1, 1},
  };
  auto sign = [](float v) { return std::fabs(v) < 1e-3f ? 0 : (v > 0 ? 1 : -1); };
  for (const Case& c : cases) {
    Vec3 s = cam->worldToScreenPoint(c.world);
    EXPECT_EQ(sign(s.x - centre.x), c.dx) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_EQ(sign(s.y - centre.y), c.dy) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_NEAR(s.z, c.world.z + 10, 1e-4f);  // depth along the view axis
  }
}

TEST_F(CameraTest, CentreRayMeetsThePlaneWhereTheCameraLooks) {
  for (Vec3 target : {Vec3{0, 1, 0}, Vec3{2, -1, 0}, Vec3{-3, 4, 0}}) {
    cam->transform().lookAt(target);
    Ray ray = cam->screenPointToRay(Vec2{540, 960});
    float d = 0;
    ASSERT_TRUE(rayPlane(ray, {0, 0, 0}, {0, 0, -1}, d));
    EXPECT_TRUE(approximately(ray.point(d), target, 1e-3f))
        << ray.point(d).x << "," << ray.point(d).y << "," << ray.point(d).z;
    EXPECT_NEAR(distance(ray.origin, cam->transform().position()), cam->nearClipPlane, 0.05f);
  }
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  cam->transform().setEulerAngles({10, -15, 0});
  for (Vec3 w : {Vec3{0, 0, 0}, Vec3{1.5f, -2, 3}, Vec3{-4, 5, -2}}) {
    Vec3 s = cam->worldToScreenPoint(w);
    EXPECT_TRUE(approximately(cam->screenToWorldPoint(s), w, 1e-3f));
  }
  // A screen point at depth z is z in front of the camera along its forward axis.
  Vec3 p = cam->screenToWorldPoint({540, 960, 7});
  EXPECT_TRUE(
      approximately(p, cam->transform().position() + cam->transform().forward() * 7, 1e-4f));
  // The screen's corners at depth 10 span the field of view.
  cam->transform().setRotation(Quat::identity());
  Vec3 top = cam->screenToWorldPoint({540, 1920, 10});
  EXPECT_NEAR(top.y - 1, 10 * std::tan(30 * kDeg2Rad), 1e-3f);
  Vec3 right = cam->screenToWorldPoint({1080, 960, 10});
  EXPECT_NEAR(right.x, 10 * std::tan(30 * kDeg2Rad) * 1080 / 1920, 1e-3f);
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
  GameObject* other = engine.createObject("Other");
  Camera* second = other->addComponent<Camera>();
  EXPECT_EQ(Camera::main(engine), cam);
  cam->setEnabled(false);
  EXPECT_EQ(Camera::main(engine), second);
  other->setActive(false);
  EXPECT_EQ(Camera::main(engine), nullptr);
  cam->setEnabled(true);
  EXPECT_EQ(Camera::main(), cam);
}

// The design area (9:16 at the set field of view) stays wholly in view at any shape: a taller
// screen widens the vertical view, a wider one the horizontal, and 9:16 is left as it was.
TEST_F(CameraTest, ViewFitsTheDesignAreaAtEveryShape) {
  const float tanV = std::tan(30 * kDeg2Rad), tanH = tanV * 9 / 16;
  struct Case {
    Vec2 screen;
    float halfWidth, halfHeight;  // at depth 1
  } cases[] = {
      {{1080, 1920}, tanH, tanV},
      {{540, 960}, tanH, tanV},
      {{1080, 2400}, tanH, tanH * 2400 / 1080},
      {{1080, 2520}, tanH, tanH * 2520 / 1080},
      {{1536, 2048}, tanV * 1536 / 2048, tanV},
      {{1920, 1080}, tanV * 1920 / 1080, tanV},
  };
  for (const Case& c : cases) {
    renderer->setVirtualScreenSize(c.screen);
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    Vec3 corner = cam->viewportToWorldPoint({1, 1, 1}) - cam->transform().position();
    EXPECT_NEAR(corner.x, c.halfWidth, 1e-5f);
    EXPECT_NEAR(corner.y, c.halfHeight, 1e-5f);
    EXPECT_GE(corner.x, tanH - 1e-5f);
    EXPECT_GE(corner.y, tanV - 1e-5f);
    // Projection, viewport and rays agree on the fitted view.
    Vec3 p{0.7f, 2.2f, 4};
    Vec3 vp = cam->worldToViewportPoint(p);
    Vec4 clip = cam->projectionMatrix() * cam->viewMatrix() * Vec4{p.x, p.y, p.z, 1};
    EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, vp.x, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, vp.y, 1e-4f);
    EXPECT_TRUE(approximately(cam->viewportToWorldPoint(vp), p, 1e-3f));
  }
  renderer->setVirtualScreenSize({1080, 1920});
  EXPECT_FLOAT_EQ(cam->fittedFieldOfView(), 60.0f);
  // Without a design aspect the vertical view never changes.
  cam->designAspect = 0;
  renderer->setVirtualScreenSize({1080, 2520});
  EXPECT_FLOAT_EQ(cam->fittedFieldOfView(), 60.0f);
}

// With a strip covered at the bottom (the ad banner) the design area is fitted to the screen
// above it: its bottom edge sits on the strip's top, and projection, screen points and rays
// still agree, so touches land where the level is drawn.
TEST_F(CameraTest, ABottomInsetFitsTheDesignAreaAboveTheStrip) {
  const float tanV = std::tan(30 * kDeg2Rad);
  struct Case {
    Vec2 screen;
    float strip;        // pixels covered at the bottom
    float halfWidthPx;  // the design area's half width on screen
  } cases[] = {
      {{1080, 1920}, 160, 1760 * 9 / 16.0f / 2},  // wider above the strip: height fits
      {{1080, 2400}, 200, 540},                   // still taller than 9:16: width fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    renderer->setVirtualScreenSize(c.screen);
    cam->bottomInset = c.strip / c.screen.y;
    const float above = c.screen.y - c.strip;
    const float halfHeightPx = std::min(above, c.halfWidthPx * 2 * 16 / 9) / 2;
    const float midY = c.strip + above / 2;
    // The design area's corners at depth 10 (the camera sits at y 1, z -10).
    const float h = 10 * tanV, w = h * 9 / 16;
    Vec3 top = cam->worldToScreenPoint({w, 1 + h, 0});
    Vec3 bottom = cam->worldToScreenPoint({-w, 1 - h, 0});
    EXPECT_NEAR(top.y, midY + halfHeightPx, 0.05f);
    EXPECT_NEAR(bottom.y, midY - halfHeightPx, 0.05f);
    EXPECT_GE(bottom.y, c.strip - 0.05f);
    EXPECT_NEAR(top.x, 540 + c.halfWidthPx, 0.05f);
    EXPECT_NEAR(bottom.x, 540 - c.halfWidthPx, 0.05f);
    for (Vec3 p : {Vec3{0.7f, 2.2f, 4}, Vec3{-2, -3, 0}}) {
      Vec3 vp = cam->worldToViewportPoint(p);
      Vec4 clip = cam->projectionMatrix() * cam->viewMatrix() * Vec4{p.x, p.y, p.z, 1};
      EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, vp.x, 1e-4f);
      EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, vp.y, 1e-4f);
      Vec3 s = cam->worldToScreenPoint(p);
      Ray ray = cam->screenPointToRay(Vec2{s.x, s.y});
      float d = 0;
      ASSERT_TRUE(rayPlane(ray, p, {0, 0, -1}, d));
      EXPECT_TRUE(approximately(ray.point(d), p, 1e-3f));
    }
  }
  // Nonsense insets are held to a sane range.
  cam->bottomInset = std::nanf("");
  EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 2400.0f);
}

}  // namespace
}  // namespace eng
