/*
 * Finds the canvas that governs sorting and scale, and fits a root canvas to the screen. Questions
 * about order, layer and scale walk up through parentCanvas on each call, so the answers follow a
 * change of parent or enabled state. fitToScreen takes its scale from scaleFactor, which asks the
 * root's CanvasScaler through scaleFor, and then writes size, pivot, scale, position and rotation
 * where they differ.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_screen.h"

namespace eng {

namespace {
const EnumEntry<CanvasRenderMode> kRenderModes[] = {
    {"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
    {"ScreenSpaceCamera", CanvasRenderMode::ScreenSpaceCamera},
    {"WorldSpace", CanvasRenderMode::WorldSpace},
};
const EnumEntry<CanvasScaler::ScaleMode> kScaleModes[] = {
    {"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
    {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
};
const EnumEntry<CanvasScaler::ScreenMatchMode> kMatchModes[] = {
    {"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
    {"Expand", CanvasScaler::ScreenMatchMode::Expand},
    {"Shrink", CanvasScaler::ScreenMatchMode::Shrink},
};
}  // namespace

Canvas::Canvas() {
  setHooks(0);
}

void Canvas::describe(Fields<Canvas>& f) {
  f.field("renderMode", &Canvas::renderMode_, kRenderModes);
  f.field("sortingOrder", &Canvas::sortingOrder_);
  f.field("overrideSorting", &Canvas::overrideSorting_);
  f.field("sortingLayerName", &Canvas::sortingLayerName_);
}

void Canvas::awake() {
  RectTransform::ensure(gameObject());
}

void Canvas::onEnable() {
  if (isRootCanvas()) fitToScreen(uiScreenSize(engine()));
}

// Disabled or inactive canvases are passed over, so a nested canvas whose ancestor canvases are
// all off counts as a root.
Canvas* Canvas::parentCanvas() const {
  for (Transform* t = gameObject().transform().parent(); t; t = t->parent()) {
    if (auto* c = t->gameObject().getComponent<Canvas>())
      if (c->enabled() && t->gameObject().activeInHierarchy()) return c;
  }
  return nullptr;
}

bool Canvas::isRootCanvas() const {
  return parentCanvas() == nullptr;
}

Canvas* Canvas::rootCanvas() {
  Canvas* c = this;
  while (Canvas* p = c->parentCanvas()) c = p;
  return c;
}

// A canvas without an override, inside one that overrides with order 5, itself inside a root of
// order 0, sorts at 5.
Canvas* Canvas::sortingCanvas() {
  Canvas* c = this;
  while (!c->overrideSorting_) {
    Canvas* p = c->parentCanvas();
    if (!p) break;
    c = p;
  }
  return c;
}

int Canvas::sortingOrder() const {
  Canvas* c = const_cast<Canvas*>(this)->sortingCanvas();
  return c->sortingOrder_;
}

const std::string& Canvas::sortingLayerName() const {
  Canvas* c = const_cast<Canvas*>(this)->sortingCanvas();
  return c->sortingLayerName_;
}

int Canvas::sortingLayerValue() const {
  return uiSortingLayerValue(engine(), sortingLayerName());
}

float Canvas::scaleFactor() const {
  // The root's scaler decides; one on a nested canvas is ignored here.
  const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
  auto* scaler = root->gameObject().getComponent<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1.0f;
  return scaler->scaleFor(uiScreenSize(engine()));
}

void Canvas::fitToScreen(Vec2 screen) {
  RectTransform& rt = RectTransform::ensure(gameObject());
  if (!isRootCanvas()) {
    rt.clearDriven();
    return;
  }
  float s = scaleFactor();
  // Written as a negation so that NaN also falls back to 1.
  if (!(s > 0)) s = 1.0f;
  // A 540 x 1200 screen at scale 0.5 gives a rectangle of 1080 x 2400 canvas units.
  Vec2 size{screen.x / s, screen.y / s};
  if (!rt.driven() || rt.rect().width != size.x || rt.rect().height != size.y)
    rt.setDrivenSize(size);
  // The centred pivot goes with the centre position set below: together they make the rectangle
  // span the screen from (0, 0).
  if (rt.pivot() != Vec2{0.5f, 0.5f}) rt.setPivot({0.5f, 0.5f});
  Transform& t = transform();
  Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3::one();
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
  // Dividing by the parent's scale cancels it: 0.5 under a parent scaled by 2 gives 0.25, which is
  // 0.5 again in the world. A zero parent scale is left out of the division.
  Vec3 scale{safeDiv(s, parentScale.x), safeDiv(s, parentScale.y), safeDiv(1.0f, parentScale.z)};
  if (!approximately(t.localScale(), scale, 1e-6f)) t.setLocalScale(scale);
  if (!approximately(t.position(), centre, 1e-4f)) t.setPosition(centre);
  if (!(t.rotation() == Quat::identity())) t.setRotation(Quat::identity());
}

void CanvasScaler::describe(Fields<CanvasScaler>& f) {
  f.field("uiScaleMode", &CanvasScaler::uiScaleMode, kScaleModes);
  f.field("referenceResolution", &CanvasScaler::referenceResolution);
  f.field("screenMatchMode", &CanvasScaler::screenMatchMode, kMatchModes);
  f.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  f.field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::scaleFor(Vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  // Keeps zero out of the divisions and gives the logarithms below positive ratios.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1.0f;
  const float byWidth = screen.x / referenceResolution.x;
  const float byHeight = screen.y / referenceResolution.y;
  if (screenMatchMode == ScreenMatchMode::Expand) return std::min(byWidth, byHeight);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(byWidth, byHeight);
  float m = clamp01(matchWidthOrHeight);
  if (m == 1.0f) return byHeight;
  if (m == 0.0f) return byWidth;
  // Blended as logarithms so that halving and doubling cancel out: ratios 0.5 and 2 at m = 0.5
  // give 1, where a plain average would give 1.25.
  float lw = std::log2(byWidth);
  float lh = std::log2(byHeight);
  return std::exp2(lerpf(lw, lh, m));
}

}  // namespace eng
