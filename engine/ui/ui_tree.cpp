/*
 * Flattens the active hierarchy into canvases with their graphics, then answers touch queries from
 * that list. collectUi walks down from each root, carrying the current canvas entry and mask clip,
 * and sorts the canvases at the end; raycasts read the result backwards, so what is drawn last is
 * hit first. Separately, placeAt and screenRectAt compute rectangles for a screen of another size
 * without changing the live transforms.
 */
#include "engine/ui/ui_tree.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_screen.h"

namespace eng {

// Rectangles that do not overlap give a zero size rather than a negative one: x spans 0 to 10 and
// 20 to 30 give x 20, width 0.
Rect intersectRects(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {

// The walk's state is passed by value, so a canvas or clip found in one branch never leaks into
// its siblings; only `entries` is shared.
struct Walker {
  Engine& engine;
  bool layout;
  Vec2 screen;
  std::vector<UiCanvasEntry> entries;

  // `entry` indexes `entries` (-1 outside any canvas); `nearest` is the nearest canvas.
  void walk(GameObject& o, int entry, Canvas* nearest, bool clipped, Rect clip) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    Canvas* canvas = o.getComponent<Canvas>();
    // A disabled canvas counts as absent: its graphics join the canvas above, or are left out when
    // there is none.
    if (canvas && !canvas->enabled()) canvas = nullptr;
    if (canvas) {
      bool root = entry < 0;
      if (layout) canvas->fitToScreen(screen);
      // A nested canvas without its own sorting opens no entry and draws within its parent's, yet
      // still becomes the nearest canvas, whose raycaster decides about touches.
      if (root || canvas->overrideSorting()) {
        UiCanvasEntry e;
        e.canvas = canvas;
        e.sortingLayer = canvas->sortingLayerValue();
        e.sortingOrder = canvas->sortingOrder();
        entries.push_back(std::move(e));
        // An index rather than a pointer, since later push_backs may move the elements.
        entry = static_cast<int>(entries.size()) - 1;
      }
      nearest = canvas;
    }
    // Each parent is laid out before the recursion reaches its children, and before worldRect() is
    // read for a mask below.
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
      // Done after the object's own graphics were added, so a mask clips its descendants but not
      // itself. Nested masks narrow the clip by intersection.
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
  // Stable, so canvases with equal layer and order keep hierarchy order.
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

namespace {

// An element's place under its root canvas: world = origin + scale * local, local rectangle
// `rect` (pivot at the origin).
struct Placed {
  Vec2 origin;
  Vec2 scale{1, 1};
  Rect rect;
};

// Recurses up to the root canvas and composes origin and scale on the way back. Gives nothing if
// the parents run out before an enabled root canvas is found.
std::optional<Placed> placeAt(const GameObject& o, Vec2 screen) {
  const Transform& t = const_cast<GameObject&>(o).transform();
  auto* canvas = o.getComponent<Canvas>();
  if (canvas && canvas->enabled() && canvas->isRootCanvas()) {
    auto* scaler = o.getComponent<CanvasScaler>();
    float s = scaler && scaler->enabled() ? scaler->scaleFor(screen) : 1.0f;
    if (!(s > 0)) s = 1.0f;
    Vec2 size{screen.x / s, screen.y / s};
    // The canvas is centred: a 1080 x 1920 screen at scale 2 gives origin (540, 960) and a local
    // rectangle of 540 x 960 starting at (-270, -480).
    return Placed{{screen.x * 0.5f, screen.y * 0.5f},
                  {s, s},
                  {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}};
  }
  const Transform* parent = t.parent();
  if (!parent) return std::nullopt;
  auto p = placeAt(const_cast<Transform*>(parent)->gameObject(), screen);
  if (!p) return std::nullopt;
  Vec3 ls = t.localScale();
  Placed out;
  out.scale = {p->scale.x * ls.x, p->scale.y * ls.y};
  auto* rt = o.getComponent<RectTransform>();
  if (!rt) {
    Vec3 lp = t.localPosition();
    out.origin = {p->origin.x + p->scale.x * lp.x, p->origin.y + p->scale.y * lp.y};
    return out;
  }
  // As RectTransform lays itself out, with the parent's rectangle at this screen.
  const Rect& pr = p->rect;
  Vec2 amin = rt->anchorMin(), amax = rt->anchorMax(), pivot = rt->pivot();
  // Anchors stretched from 0 to 1 in a parent 540 wide with a sizeDelta of -40 give 500; equal
  // anchors leave sizeDelta as the size.
  Vec2 size{pr.width * (amax.x - amin.x) + rt->sizeDelta().x,
            pr.height * (amax.y - amin.y) + rt->sizeDelta().y};
  Vec2 lo{pr.x + pr.width * amin.x, pr.y + pr.height * amin.y};
  Vec2 hi{pr.x + pr.width * amax.x, pr.y + pr.height * amax.y};
  Vec2 ref{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
  Vec2 pos = ref + rt->anchoredPosition();
  out.origin = {p->origin.x + p->scale.x * pos.x, p->origin.y + p->scale.y * pos.y};
  out.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  return out;
}

}  // namespace

std::optional<Rect> screenRectAt(const RectTransform& rt, Vec2 screen) {
  auto p = placeAt(rt.gameObject(), screen);
  if (!p) return std::nullopt;
  // Both edges are mapped and then ordered, because a negative scale swaps them.
  float x0 = p->origin.x + p->scale.x * p->rect.x;
  float x1 = p->origin.x + p->scale.x * (p->rect.x + p->rect.width);
  float y0 = p->origin.y + p->scale.y * p->rect.y;
  float y1 = p->origin.y + p->scale.y * (p->rect.y + p->rect.height);
  return Rect{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// Walks top to bottom like raycastUi, but tests the rectangle each graphic would have at `screen`
// instead of calling hitTest.
std::optional<UiTouchTarget> uiTouchTargetAt(Engine& engine, Vec2 p, Vec2 screen) {
  const UiTree tree = collectUi(engine, false);
  const Vec2 now = uiScreenSize(engine);
  for (auto c = tree.canvases.rbegin(); c != tree.canvases.rend(); ++c)
    for (auto ge = c->graphics.rbegin(); ge != c->graphics.rend(); ++ge) {
      Graphic* g = ge->graphic;
      if (!ge->raycastable || !g->raycastTarget() || !g->isActiveAndEnabled()) continue;
      const RectTransform& rt = g->rectTransform();
      auto there = screenRectAt(rt, screen);
      // Empty rectangles are refused, since their sizes are divisors below.
      if (!there || !there->contains(p) || !(there->width > 0) || !(there->height > 0)) continue;
      // The clip is in current pixels, so the point is carried over by its fraction of the
      // rectangle: x 25 in a span of 0 to 100 becomes 100 in a span of 50 to 250.
      auto here = screenRectAt(rt, now);
      if (!here) continue;
      // A mask that hides the element now hides it from the touch too.
      Vec2 q{here->x + (p.x - there->x) * here->width / there->width,
             here->y + (p.y - there->y) * here->height / there->height};
      if (ge->clipped && !ge->clip.contains(q)) continue;
      return UiTouchTarget{g, *there, *here};
    }
  return std::nullopt;
}

std::optional<UiTouchTarget> uiTouchTargetNow(Engine& engine, Vec2 p, Vec2 screen) {
  Graphic* g = raycastUi(collectUi(engine, false), p);
  if (!g) return std::nullopt;
  auto there = screenRectAt(g->rectTransform(), screen);
  auto here = screenRectAt(g->rectTransform(), uiScreenSize(engine));
  if (!there || !here) return std::nullopt;
  return UiTouchTarget{g, *there, *here};
}

std::vector<Graphic*> raycastUiAll(const UiTree& tree, Vec2 p) {
  std::vector<Graphic*> out;
  for (auto c = tree.canvases.rbegin(); c != tree.canvases.rend(); ++c)
    for (auto g = c->graphics.rbegin(); g != c->graphics.rend(); ++g)
      if (hits(*g, p)) out.push_back(g->graphic);
  return out;
}

}  // namespace eng
