#pragma once
// A perspective camera. The scene's main camera (tag "MainCamera", else the first enabled
// camera) draws the frame. With the default pose it sits at negative z looking along +z:
// +x is to the right of the screen and +y up.
//
// The view is fitted to the screen around a design area of `designAspect` (width / height) and
// `fieldOfView`: on a screen taller than that the vertical view widens so the design width
// still fills the screen, on a wider one the horizontal view widens. The design area is thus
// always wholly in view, centred, and the extra area shows whatever lies around it.
//
// Screen points are pixels with the origin at the bottom-left and y up, over the screen of
// screen.h. A screen point's z is a depth: the distance in front of the camera along its
// forward axis (not along the ray).
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Camera : public Component {
 public:
  enum class ClearFlags : uint8_t { SolidColor, DepthOnly, Nothing };

  Camera() { setHooks(0); }
  static void describe(Fields<Camera>& f);

  // Vertical field of view in degrees over the design area.
  float fieldOfView = 60.0f;
  // The design area's width / height; 0 or less keeps the vertical view at any shape.
  float designAspect = 9.0f / 16.0f;
  // The fraction of the screen's height at the bottom that something drawn over the frame
  // covers (the ad banner). The view is fitted to the screen above it, so the design area stays
  // whole and clear; the covered strip shows what lies below.
  float bottomInset = 0;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  ClearFlags clearFlags = ClearFlags::SolidColor;
  // Objects whose layer bit is clear here are not drawn by this camera.
  int cullingMask = -1;

  // The main camera of the running scene, or null.
  static Camera* main(Engine& engine);
  static Camera* main();

  // Width / height of the area the view is fitted to: the screen above bottomInset.
  float aspect() const;
  // The bottomInset in use: 0 to 0.9.
  float inset() const;
  Vec2 pixelSize() const;
  // The vertical field of view in degrees after fitting to the screen.
  float fittedFieldOfView() const;
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;

  // The ray from the camera through the screen point, starting on the near plane.
  Ray screenPointToRay(Vec2 screen) const;
  Ray screenPointToRay(Vec3 screen) const { return screenPointToRay(Vec2{screen.x, screen.y}); }
  // The world point at screen (x, y) and depth z in front of the camera.
  Vec3 screenToWorldPoint(Vec3 screen) const;
  // (x, y) in screen pixels and z the depth in front of the camera (negative behind it).
  Vec3 worldToScreenPoint(Vec3 world) const;
  // Viewport points: (0, 0) bottom-left to (1, 1) top-right.
  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec3 viewportToWorldPoint(Vec3 viewport) const;

 private:
  // tan of half the fitted vertical view.
  float tanHalfHeight() const;
};

// A directional light for the "lit" shader; the first enabled one lights the scene. It
// shines along its object's forward (+z) axis.
class Light : public Component {
 public:
  Light() { setHooks(0); }
  static void describe(Fields<Light>& f);

  Color color = Color::white();
  float intensity = 1.0f;
};

}  // namespace eng
