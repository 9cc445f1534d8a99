#include "engine/ui/ui_tree.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_screen.h"

namespace eng {

Rect intersectRects(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {

struct Walker {
  Engine& engine;
  bool layout;
  Vec2 screen;
  std::vector<UiCanvasEntry> entries;

  // `entry` indexes `entries` (-1 outside any canvas); `nearest` is the nearest canvas.
  void walk(GameObject& o, int entry, Canvas* nearest, bool clipped, Rect clip) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    Canvas* canvas = o.getComponent<Canvas>();
    if (canvas && !canvas->enabled()) canvas = nullptr;
    if (canvas) {
      bool root = entry < 0;
      if (layout) canvas->fitToScreen(screen);
      if (root || canvas->overrideSorting()) {
        UiCanvasEntry e;
        e.canvas = canvas;
        e.sortingLayer = canvas->sortingLayerValue();
        e.sortingOrder = canvas->sortingOrder();
        entries.push_back(std::move(e));
        entry = static_cast<int>(entries.size()) - 1;
      }
      nearest = canvas;
    }
    if (layout)
      if (auto* rt = o.getComponent<RectTransform>()) rt->applyLayout();

    if (entry >= 0) {
      const Mask* mask = o.getComponent<Mask>();
      if (mask && !mask->enabled()) mask = nullptr;
      bool raycastable = false;
      if (auto* rc = nearest->gameObject().getComponent<GraphicRaycaster>())
        raycastable = rc->enabled();
      for (Graphic* g : o.getComponents<Graphic>()) {
        if (!g->enabled()) continue;
        UiGraphicEntry ge;
        ge.graphic = g;
        ge.raycastable = raycastable;
        ge.clipped = clipped;
        ge.clip = clip;
        ge.visible = !(mask && !mask->showMaskGraphic);
        entries[entry].graphics.push_back(ge);
      }
      if (mask) {
        if (auto* rt = o.getComponent<RectTransform>()) {
          Rect r = rt->worldRect();
          clip = clipped ? intersectRects(clip, r) : r;
          clipped = true;
        }
      }
    }
    for (Transform* c : o.transform().children())
      walk(c->gameObject(), entry, nearest, clipped, clip);
  }
};

}  // namespace

UiTree collectUi(Engine& engine, bool layout) {
  Walker w{engine, layout, uiScreenSize(engine), {}};
  for (GameObject* root : engine.roots()) w.walk(*root, -1, nullptr, false, {});
  std::stable_sort(w.entries.begin(), w.entries.end(),
                   [](const UiCanvasEntry& a, const UiCanvasEntry& b) {
                     if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
                     return a.sortingOrder < b.sortingOrder;
                   });
  UiTree t;
  t.canvases = std::move(w.entries);
  return t;
}

namespace {
bool hits(const UiGraphicEntry& ge, Vec2 p) {
  const Graphic* g = ge.graphic;
  if (!ge.raycastable || !g->raycastTarget() || !g->isActiveAndEnabled()) return false;
  if (ge.clipped && !ge.clip.contains(p)) return false;
  return g->hitTest(p);
}
}  // namespace

Graphic* raycastUi(const UiTree& tree, Vec2 p) {
  for (auto c = tree.canvases.rbegin(); c != tree.canvases.rend(); ++c)
    for (auto g = c->graphics.rbegin(); g != c->graphics.rend(); ++g)
      if (hits(*g, p)) return g->graphic;
  return nullptr;
}

std::vector<Graphic*> raycastUiAll(const UiTree& tree, Vec2 p) {
  std::vector<Graphic*> out;
  for (auto c = tree.canvases.rbegin(); c != tree.canvases.rend(); ++c)
    for (auto g = c->graphics.rbegin(); g != c->graphics.rend(); ++g)
      if (hits(*g, p)) out.push_back(g->graphic);
  return out;
}

}  // namespace eng
