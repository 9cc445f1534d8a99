#pragma once
// A headless engine with the null renderer and the UI event system, and small builders for
// canvases and elements laid out by anchors and offsets.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace eng {
inline void PrintTo(const Vec2& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "rect(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
}  // namespace eng

namespace uitest {

using namespace eng;

struct UiWorld {
  Engine engine;
  Renderer* renderer;
  Input* input = nullptr;
  EventSystem* events;

  // With `withInput`, the Input module runs first and its injected events reach the UI.
  explicit UiWorld(Vec2 screen = {1080, 1920}, bool withInput = false) {
    renderer = engine.addModule(std::make_unique<Renderer>(Renderer::Backend::Null));
    renderer->setVirtualScreenSize(screen);
    if (withInput) input = engine.addModule(std::make_unique<Input>());
    events = engine.addModule(std::make_unique<EventSystem>());
  }

  void setScreen(Vec2 s) { renderer->setVirtualScreenSize(s); }
  void frame() { engine.step(50); }

  // A screen-space canvas scaled from 1080 x 1920, taking touches.
  GameObject* canvas(const std::string& name, int order = 0, bool raycaster = true) {
    GameObject* go = engine.createObject(name);
    auto* c = go->addComponent<Canvas>();
    c->setSortingOrder(order);
    go->addComponent<CanvasScaler>();
    if (raycaster) go->addComponent<GraphicRaycaster>();
    return go;
  }

  // An element of type G under `parent`, laid out by anchors and offsets (canvas units).
  template <class G>
  G* element(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
             Vec2 offsetMin, Vec2 offsetMax) {
    GameObject* go = engine.createObject(name, parent);
    auto& rt = RectTransform::ensure(*go);
    rt.setAnchors(anchorMin, anchorMax);
    rt.setOffsetMin(offsetMin);
    rt.setOffsetMax(offsetMax);
    return go->addComponent<G>();
  }
  // Stretched over the whole parent.
  template <class G>
  G* fullScreen(GameObject* parent, const std::string& name) {
    return element<G>(parent, name, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  }

  void tap(Vec2 p) {
    events->queuePress(p);
    events->queueRelease(p);
    frame();
  }
};

inline void expectRect(const Rect& r, float x, float y, float w, float h, float eps = 1e-3f) {
  EXPECT_NEAR(r.x, x, eps);
  EXPECT_NEAR(r.y, y, eps);
  EXPECT_NEAR(r.width, w, eps);
  EXPECT_NEAR(r.height, h, eps);
}

}  // namespace uitest
