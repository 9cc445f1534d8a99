#pragma once
// Routes the frame's raw pointer events to UI elements. Each press goes to the topmost
// element under it that takes touches (canvases by sorting layer and order, then hierarchy
// order inside a canvas: later siblings on top); that element's handler captures the press:
// its drags and its release go to it wherever the pointer is. Drags are coalesced: at most
// one per frame per press, and only when the pointer moved. A full-screen image over the rest
// (a dialog's blocker) therefore takes every touch, and a press on it reaches nothing below.
//
// While a handler runs, pointerPosition() (and the Input module's pointerPosition()) is the
// position of the event it handles. Install it after the Input module, whose events of the
// frame it routes.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/ui_batch.h"
#include "engine/ui/pointer_events.h"

namespace eng {

class Font;
class Graphic;
class Renderer;
struct UiTree;

// It also hands the UI's geometry to the renderer each frame (when the engine has one).
class EventSystem : public EngineModule, public UiDrawSource {
 public:
  EventSystem();
  ~EventSystem() override;

  // The module of the engine, or null when the engine runs without UI events.
  static EventSystem* of(Engine& engine);
  // Adds the module (once) and the UI's asset loaders; call it after the Input module is in.
  static EventSystem& install(Engine& engine);

  void processInput(Engine& engine) override;
  void submitUi(UiBatch& batch) override;

  // Events to route in the next processInput, after those of the input module, in the
  // order they were queued (pointer and text alike).
  void queuePointer(PointerEvent e) { queued_.push_back({InputEvent::Kind::Pointer, e, {}}); }
  void queuePress(Vec2 p, int pointerId = 0) {
    queuePointer({PointerEvent::Type::Press, pointerId, p});
  }
  void queueMove(Vec2 p, int pointerId = 0) {
    queuePointer({PointerEvent::Type::Move, pointerId, p});
  }
  void queueRelease(Vec2 p, int pointerId = 0) {
    queuePointer({PointerEvent::Type::Release, pointerId, p});
  }
  void queueText(TextEvent e) { queued_.push_back({InputEvent::Kind::Text, {}, std::move(e)}); }

  // Routes events now, in their order (processInput calls it with the frame's events): text
  // goes to the element selected when it comes, so a press before it moves it to the newly
  // pressed field and a press after it does not.
  void route(Engine& engine, const std::vector<InputEvent>& events);

  // The object that takes touches at a screen point: the topmost graphic hit, or null.
  GameObject* raycast(Engine& engine, Vec2 screenPoint);

  // The position of the event being handled; between events, the last one routed.
  Vec2 pointerPosition() const { return pointerPosition_; }
  // True while any press routed by this system is held.
  bool anyPointerDown() const;
  // The pressed object of a held pointer, or null.
  GameObject* pressedObject(int pointerId = 0) const;

  // Selection: the element that takes keyboard text (a focused text field).
  GameObject* selected() const { return selected_.get(); }
  void setSelected(GameObject* obj);

  // Pixels the pointer must move from the press before the first drag (0: any move).
  float dragThreshold = 0.0f;

 private:
  struct PointerState {
    bool down = false;
    PointerEventData data;
    Vec2 lastPosition;      // latest position reported
    Vec2 lastDragPosition;  // position of the last drag delivered (the press position at first)
    bool movePending = false;
    int64_t dragFrame = -1;  // frame of the last drag delivered
  };

  void press(Engine& engine, PointerState& s, int id, Vec2 p);
  void release(Engine& engine, PointerState& s, Vec2 p);
  void flushDrag(Engine& engine, PointerState& s);
  void setPosition(Engine& engine, Vec2 p);

  Engine* engine_ = nullptr;
  Renderer* renderer_ = nullptr;  // the renderer this system draws through
  // The renderer's walk at the end of the last frame laid the UI out for this screen size.
  bool layoutFresh_ = false;
  Vec2 layoutScreen_;
  std::vector<InputEvent> queued_;
  std::map<int, PointerState> pointers_;
  Ref<GameObject> selected_;
  Vec2 pointerPosition_;
  // Keeps the default font loaded for the engine's life (see Font::defaultFont).
  friend class Font;
  std::shared_ptr<Font> defaultFont_;
  std::pair<std::string, int> defaultFontKey_;
};

// The first object at or above `obj` with an active, enabled component implementing I.
template <class I>
GameObject* findEventHandler(GameObject* obj) {
  for (GameObject* o = obj; o;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    for (auto& c : o->components())
      if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return o;
  }
  return nullptr;
}

// Calls `fn` on every active, enabled component of `obj` implementing I; false when none.
template <class I, class F>
bool executeEvent(GameObject* obj, F&& fn) {
  if (!obj) return false;
  std::vector<Ref<Component>> targets;
  for (auto& c : obj->components())
    if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
  bool any = false;
  for (auto& r : targets) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    fn(*dynamic_cast<I*>(c));
    any = true;
  }
  return any;
}

}  // namespace eng
