#pragma once
// The UI as it stands this frame: the canvases that sort on their own, bottom to top, each
// with its graphics in drawing order (hierarchy order: parents before children, later
// siblings over earlier ones). Drawing walks it forwards, touches backwards.
#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Canvas;
class Engine;
class GameObject;
class Graphic;
class RectTransform;

struct UiGraphicEntry {
  Graphic* graphic = nullptr;
  // Touches reach it (its nearest canvas has an enabled GraphicRaycaster).
  bool raycastable = false;
  // Drawn (a mask may hide its own graphic and still clip and take touches).
  bool visible = true;
  // The screen rectangle that masks above it clip it to.
  bool clipped = false;
  Rect clip;
};

struct UiCanvasEntry {
  Canvas* canvas = nullptr;
  int sortingLayer = 0;
  int sortingOrder = 0;
  std::vector<UiGraphicEntry> graphics;
};

struct UiTree {
  std::vector<UiCanvasEntry> canvases;  // bottom to top
};

// Walks the active objects. With `layout`, root canvases are fitted to the screen and every
// rectangle's position is brought up to date on the way down.
UiTree collectUi(Engine& engine, bool layout);

// The topmost graphic under the screen point that takes touches, or null.
Graphic* raycastUi(const UiTree& tree, Vec2 screenPoint);
// Every such graphic, topmost first.
std::vector<Graphic*> raycastUiAll(const UiTree& tree, Vec2 screenPoint);

Rect intersectRects(const Rect& a, const Rect& b);

// The screen rectangle the element would have on a screen of `screen` pixels, laid out from
// its anchors and offsets as they stand now (scales kept, rotations ignored). Nothing when it
// lies under no canvas.
std::optional<Rect> screenRectAt(const RectTransform& rt, Vec2 screen);

// What would take a touch at `p` on a screen of `screen` pixels, were the UI laid out for it:
// the topmost graphic there that takes touches, with its rectangle there and on the screen of
// now. Lets a touch recorded at one screen shape reach the same element at another.
struct UiTouchTarget {
  Graphic* graphic = nullptr;
  Rect there;
  Rect here;
};
std::optional<UiTouchTarget> uiTouchTargetAt(Engine& engine, Vec2 p, Vec2 screen);
// The other way: what takes a touch at `p` on the screen of now, with its rectangle on a
// screen of `screen` pixels ("there") and now ("here").
std::optional<UiTouchTarget> uiTouchTargetNow(Engine& engine, Vec2 p, Vec2 screen);

}  // namespace eng
