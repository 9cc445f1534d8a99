/*
 * Converts between world, viewport and screen points and builds the matrices for drawing. inset()
 * and aspect() describe the usable screen area, and tanHalfHeight() fits the view to it. The
 * projection and the point conversions all build on these three, so a picked point matches the
 * drawn picture only while they share the same formulas.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/screen.h"

namespace eng {

namespace {
constexpr EnumEntry<Camera::ClearFlags> kClearFlags[] = {
    {"SolidColor", Camera::ClearFlags::SolidColor},
    {"DepthOnly", Camera::ClearFlags::DepthOnly},
    {"Nothing", Camera::ClearFlags::Nothing},
};
}

void Camera::describe(Fields<Camera>& f) {
  f.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("designAspect", &Camera::designAspect)
      .field("bottomInset", &Camera::bottomInset)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("clearFlags", &Camera::clearFlags, kClearFlags)
      .field("cullingMask", &Camera::cullingMask);
}

void Light::describe(Fields<Light>& f) {
  f.field("color", &Light::color).field("intensity", &Light::intensity);
}

Camera* Camera::main(Engine& engine) {
  // Remembers the first enabled camera as a fallback while the search goes on, so a tagged one
  // later in the list still wins.
  Camera* first = nullptr;
  for (Camera* c : engine.findObjectsOfType<Camera>()) {
    if (!c->enabled()) continue;
    if (c->gameObject().compareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Camera* Camera::main() {
  Engine* e = Engine::current();
  return e ? main(*e) : nullptr;
}

Vec2 Camera::pixelSize() const {
  return screenSize(engine());
}

float Camera::inset() const {
  // NaN and infinity count as no inset. The cap of 0.9 keeps 1 - inset() at 0.1 or more, so
  // dividing by it is possible.
  return std::isfinite(bottomInset) ? std::clamp(bottomInset, 0.0f, 0.9f) : 0.0f;
}

float Camera::aspect() const {
  Vec2 s = pixelSize();
  const float h = s.y * (1 - inset());
  // A 1080 x 1920 screen with inset 0.1 leaves a height of 1728 and gives 0.625. A screen without
  // height gives 1.
  return h > 0 ? s.x / h : 1.0f;
}

float Camera::tanHalfHeight() const {
  float t = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  const float a = aspect();
  // With a design aspect of 0.5625 on a 0.45 screen the factor is 1.25: 60 degrees becomes about
  // 71.6, and the visible width stays that of the design area.
  if (designAspect > 0 && a > 0 && a < designAspect) t *= designAspect / a;
  return t;
}

float Camera::fittedFieldOfView() const {
  if (!(designAspect > 0) || aspect() >= designAspect) return fieldOfView;
  return 2.0f * std::atan(tanHalfHeight()) * kRad2Deg;
}

Mat4 Camera::viewMatrix() const {
  // Scale of the camera's object does not distort the view.
  const Transform& t = transform();
  return Mat4::trs(t.position(), t.rotation(), Vec3::one()).inverse();
}

Mat4 Camera::projectionMatrix() const {
  Mat4 p = Mat4::perspective(fittedFieldOfView(), aspect(), nearClipPlane, farClipPlane);
  // Squeeze the view into the screen above the inset: ndc y' = ndc y * (1 - i) + i.
  if (const float i = inset(); i > 0) {
    // Row 3 yields clip w, so adding it times i before the divide shifts ndc y by i. With i = 0.1
    // the bottom edge -1 moves to -0.8 and the top stays at 1.
    for (int col = 0; col < 4; ++col) p.at(1, col) = p.at(1, col) * (1 - i) + p.at(3, col) * i;
  }
  return p;
}

Vec3 Camera::viewportToWorldPoint(Vec3 vp) const {
  const float h = tanHalfHeight() * vp.z, w = h * aspect();
  // Undoes the inset: with i = 0.1, a viewport y of 0.55 becomes 0.5, the middle of the fitted
  // view. Points in the covered strip come out below 0.
  const float i = inset(), y = (vp.y - i) / (1 - i);
  Vec3 local{(vp.x * 2 - 1) * w, (y * 2 - 1) * h, vp.z};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  const Transform& t = transform();
  Vec3 local = t.rotation().inverse() * (world - t.position());
  const float z = local.z;
  // A point in the camera's own plane has no projection; the centre with depth 0 avoids the
  // division.
  if (std::fabs(z) < 1e-12f) return {0.5f, 0.5f, 0};
  // Behind the camera h and w turn negative, which mirrors x and y, so callers should test z
  // before using them.
  const float h = tanHalfHeight() * z, w = h * aspect();
  const float i = inset();
  return {local.x / w * 0.5f + 0.5f, i + (local.y / h * 0.5f + 0.5f) * (1 - i), z};
}

Vec3 Camera::screenToWorldPoint(Vec3 s) const {
  Vec2 px = pixelSize();
  return viewportToWorldPoint({s.x / px.x, s.y / px.y, s.z});
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec2 px = pixelSize();
  Vec3 vp = worldToViewportPoint(world);
  return {vp.x * px.x, vp.y * px.y, vp.z};
}

Ray Camera::screenPointToRay(Vec2 s) const {
  Vec3 nearPoint = screenToWorldPoint({s.x, s.y, nearClipPlane});
  // A second point under the same pixel, one unit deeper, gives the ray its direction.
  Vec3 farPoint = screenToWorldPoint({s.x, s.y, nearClipPlane + 1.0f});
  return {nearPoint, (farPoint - nearPoint).normalized()};
}

}  // namespace eng
