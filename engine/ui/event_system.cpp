#include "engine/ui/event_system.h"

#include <iterator>

#include "engine/ui/ui_screen.h"

#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_bridge.h"
#include "engine/ui/ui_assets.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_tree.h"

namespace eng {

EventSystem::EventSystem() = default;

EventSystem::~EventSystem() {
  // Modules go in reverse order of installation: a renderer installed earlier is still there
  // (and found), one installed later is already gone (and not found).
  if (engine_ && renderer_ && engine_->module<Renderer>() == renderer_)
    renderer_->removeUiSource(this);
}

void EventSystem::submitUi(UiBatch& batch) {
  if (!engine_) return;
  buildUiBatch(*engine_, batch);
  layoutFresh_ = true;
  layoutScreen_ = uiScreenSize(*engine_);
}

EventSystem* EventSystem::of(Engine& engine) {
  return engine.module<EventSystem>();
}

EventSystem& EventSystem::install(Engine& engine) {
  installUiAssets(engine);
  if (EventSystem* es = of(engine)) return *es;
  return *engine.addModule(std::make_unique<EventSystem>());
}

void EventSystem::processInput(Engine& engine) {
  engine_ = &engine;
  if (!renderer_)
    if ((renderer_ = engine.module<Renderer>())) renderer_->addUiSource(this);
  std::vector<InputEvent> events;
  collectPlatformInput(engine, events);
  events.insert(events.end(), std::make_move_iterator(queued_.begin()),
                std::make_move_iterator(queued_.end()));
  queued_.clear();
  // Layout first, so this frame's touches meet the rectangles of this frame's screen. With
  // nothing to route, the layout the renderer left at the end of the last frame stands (no
  // code runs in between), so the walk is skipped: it is most of a quiet frame's cost.
  const bool fresh = layoutFresh_ && uiScreenSize(engine) == layoutScreen_;
  layoutFresh_ = false;
  if (!events.empty() || !fresh) collectUi(engine, true);
  route(engine, events);
}

GameObject* EventSystem::raycast(Engine& engine, Vec2 p) {
  UiTree tree = collectUi(engine, false);
  Graphic* g = raycastUi(tree, p);
  return g ? &g->gameObject() : nullptr;
}

void EventSystem::setPosition(Engine& engine, Vec2 p) {
  pointerPosition_ = p;
  publishPointerPosition(engine, p);
}

bool EventSystem::anyPointerDown() const {
  for (auto& [id, s] : pointers_)
    if (s.down) return true;
  return false;
}

GameObject* EventSystem::pressedObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end() || !it->second.down) return nullptr;
  return it->second.data.pointerPress.get();
}

void EventSystem::setSelected(GameObject* obj) {
  GameObject* old = selected_.get();
  if (old == obj) return;
  selected_.reset(obj);
  if (old) executeEvent<IDeselectHandler>(old, [](IDeselectHandler& h) { h.onDeselect(); });
  // A deselect handler may have selected something else meanwhile; that choice stands.
  if (obj && selected_.get() == obj)
    executeEvent<ISelectHandler>(obj, [](ISelectHandler& h) { h.onSelect(); });
}

void EventSystem::route(Engine& engine, const std::vector<InputEvent>& events) {
  for (const InputEvent& ie : events) {
    if (ie.kind == InputEvent::Kind::Text) {
      if (GameObject* target = selected_.get())
        executeEvent<ITextInputHandler>(target,
                                        [&](ITextInputHandler& h) { h.onTextInput(ie.text); });
      continue;
    }
    const PointerEvent& e = ie.pointer;
    PointerState& s = pointers_[e.pointerId];
    switch (e.type) {
      case PointerEvent::Type::Press:
        // A press without the release of the previous one: end that one where it was.
        if (s.down) release(engine, s, s.lastPosition);
        press(engine, s, e.pointerId, e.position);
        break;
      case PointerEvent::Type::Move:
        if (!s.down) {
          setPosition(engine, e.position);
          break;
        }
        s.lastPosition = e.position;
        s.movePending = true;
        break;
      case PointerEvent::Type::Release:
        if (!s.down) {
          setPosition(engine, e.position);
          break;
        }
        if (s.movePending) flushDrag(engine, s);
        s.lastPosition = e.position;
        release(engine, s, e.position);
        break;
    }
  }
  for (auto& [id, s] : pointers_)
    if (s.down && s.movePending) flushDrag(engine, s);
}

void EventSystem::press(Engine& engine, PointerState& s, int id, Vec2 p) {
  s = PointerState{};
  s.down = true;
  s.lastPosition = p;
  s.lastDragPosition = p;
  PointerEventData& d = s.data;
  d.pointerId = id;
  d.position = p;
  d.pressPosition = p;
  d.pressFrame = engine.time().frameCount();
  setPosition(engine, p);

  GameObject* hit = raycast(engine, p);
  d.pointerEnter.reset(hit);
  // Selection follows the press: a press on anything else ends the edit of a text field.
  setSelected(findEventHandler<ISelectHandler>(hit));

  GameObject* down = findEventHandler<IPointerDownHandler>(hit);
  GameObject* click = findEventHandler<IPointerClickHandler>(hit);
  d.pointerPress.reset(down ? down : click);
  d.pointerDrag.reset(findEventHandler<IDragHandler>(hit));
  if (down)
    executeEvent<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.onPointerDown(d); });
}

void EventSystem::flushDrag(Engine& engine, PointerState& s) {
  int64_t frame = engine.time().frameCount();
  if (s.dragFrame == frame) return;  // this frame had its drag; the move waits for the next
  s.movePending = false;
  PointerEventData& d = s.data;
  GameObject* target = d.pointerDrag.get();
  if (!target) return;
  if (s.lastPosition == s.lastDragPosition) return;
  if (!d.dragging) {
    Vec2 moved = s.lastPosition - d.pressPosition;
    if (moved.length() < dragThreshold) return;
  }
  d.position = s.lastPosition;
  d.delta = s.lastPosition - s.lastDragPosition;
  s.lastDragPosition = s.lastPosition;
  s.dragFrame = frame;
  setPosition(engine, d.position);
  if (!d.dragging) {
    d.dragging = true;
    executeEvent<IBeginDragHandler>(target, [&](IBeginDragHandler& h) { h.onBeginDrag(d); });
  }
  executeEvent<IDragHandler>(target, [&](IDragHandler& h) { h.onDrag(d); });
}

void EventSystem::release(Engine& engine, PointerState& s, Vec2 p) {
  PointerEventData& d = s.data;
  d.delta = p - s.lastDragPosition;
  d.position = p;
  s.down = false;
  s.movePending = false;
  setPosition(engine, p);
  // What lies under the release is decided before the up handler can change the screen.
  GameObject* hit = raycast(engine, p);
  d.pointerEnter.reset(hit);
  GameObject* click = findEventHandler<IPointerClickHandler>(hit);
  GameObject* pressTarget = d.pointerPress.get();
  if (pressTarget)
    executeEvent<IPointerUpHandler>(pressTarget, [&](IPointerUpHandler& h) { h.onPointerUp(d); });
  if (pressTarget && click == pressTarget)
    executeEvent<IPointerClickHandler>(click,
                                       [&](IPointerClickHandler& h) { h.onPointerClick(d); });
  if (d.dragging) {
    if (GameObject* target = d.pointerDrag.get())
      executeEvent<IEndDragHandler>(target, [&](IEndDragHandler& h) { h.onEndDrag(d); });
    d.dragging = false;
  }
  d.pointerPress.reset();
  d.pointerDrag.reset();
}

}  // namespace eng
