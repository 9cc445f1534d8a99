#pragma once
// A UI root: a screen-space overlay canvas covers the screen, its world units are screen
// pixels, and its children lay out in canvas units (pixels divided by the scale factor).
// Root canvases and canvases that override sorting draw and take touches in the order of
// (sorting layer, sorting order); the rest draw inside their parent canvas.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class RectTransform;
class Engine;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  Canvas();
  static void describe(Fields<Canvas>& f);

  CanvasRenderMode renderMode() const { return renderMode_; }
  void setRenderMode(CanvasRenderMode m) { renderMode_ = m; }

  // The order this canvas sorts by: its own when it is a root or overrides sorting, else its
  // parent canvas's. Setting it on a nested canvas that does not override has no effect on
  // drawing until it does, as with any nested canvas.
  int sortingOrder() const;
  void setSortingOrder(int order) { sortingOrder_ = order; }
  bool overrideSorting() const { return overrideSorting_; }
  void setOverrideSorting(bool v) { overrideSorting_ = v; }
  // Sorting layer by name, from the renderer's table shared with sprites and particles.
  const std::string& sortingLayerName() const;
  void setSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
  // The layer's place in the shared table (higher draws later).
  int sortingLayerValue() const;

  // No enabled canvas above it.
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The canvas whose order this one draws in: itself when root or overriding, else the
  // nearest such parent.
  Canvas* sortingCanvas();
  Canvas* parentCanvas() const;
  // Screen pixels per canvas unit (from the root's CanvasScaler; 1 without one).
  float scaleFactor() const;

  // Fits a root canvas's rectangle and transform to the screen; nested canvases are laid out
  // like any element.
  void fitToScreen(Vec2 screenSize);

  void awake() override;
  void onEnable() override;

 private:
  CanvasRenderMode renderMode_ = CanvasRenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  std::string sortingLayerName_ = "Default";
};

// Scales a root canvas from a reference resolution. The default, Expand, takes the tighter of
// screen width / reference width and screen height / reference height, so the whole reference
// layout fits on any shape and the spare canvas units go to the longer side: anchored edges
// follow the screen's edges and centred pieces stay centred. MatchWidthOrHeight blends the two
// ratios by matchWidthOrHeight; Shrink takes the looser one (the layout covers the screen).
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  CanvasScaler() { setHooks(0); }
  static void describe(Fields<CanvasScaler>& f);

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  // MatchWidthOrHeight only: 0 matches the width, 1 the height, between blends them
  // logarithmically.
  float matchWidthOrHeight = 1.0f;
  // Used by ConstantPixelSize.
  float scaleFactor = 1.0f;

  float scaleFor(Vec2 screenSize) const;
};

// Marks a canvas whose elements take touches. Its canvas's graphics are hit only while it
// is enabled; a nested canvas needs its own.
class GraphicRaycaster : public Component {
 public:
  GraphicRaycaster() { setHooks(0); }
  static void describe(Fields<GraphicRaycaster>&) {}
};

}  // namespace eng
