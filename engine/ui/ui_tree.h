#pragma once
// The UI as it stands this frame: the canvases that sort on their own, bottom to top, each
// with its graphics in drawing order (hierarchy order: parents before children, later
// siblings over earlier ones). Drawing walks it forwards, touches backwards.
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Canvas;
class Engine;
class GameObject;
class Graphic;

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

}  // namespace eng
