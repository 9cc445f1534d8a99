#pragma once
// What the UI event system hands to the components it targets, and the interfaces a
// component implements to receive it. A component opts in by deriving from the interface;
// the event goes to the first active, enabled component that implements it on the touched
// element or, failing that, on its nearest parent.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/platform/input.h"

namespace eng {

class GameObject;

struct PointerEventData {
  int pointerId = 0;
  // Where the event happened, and where its press happened.
  Vec2 position;
  Vec2 pressPosition;
  // Since the previous event delivered for this press (zero for the press itself).
  Vec2 delta;
  // The element under the pointer when the event happened (null over nothing).
  Ref<GameObject> pointerEnter;
  // The object that took the press (its down handler, or its click handler when it has none).
  Ref<GameObject> pointerPress;
  // The object receiving drags of this press.
  Ref<GameObject> pointerDrag;
  bool dragging = false;
  // The frame of the press, for handlers that time taps.
  int64_t pressFrame = 0;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void onPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void onPointerUp(const PointerEventData& e) = 0;
};
// A press and release over the same handler.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void onPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void onBeginDrag(const PointerEventData& e) = 0;
};
// At most once per frame per press, and only in frames where the pointer moved.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void onDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void onEndDrag(const PointerEventData& e) = 0;
};
// Selection moves to the element pressed; a press elsewhere (or on nothing) deselects.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void onSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void onDeselect() = 0;
};

// Keyboard text (TextEvent, from the input module) for the selected element.
class ITextInputHandler {
 public:
  virtual ~ITextInputHandler() = default;
  virtual void onTextInput(const TextEvent& e) = 0;
};

}  // namespace eng
