/*
 * Forwards the event system's requests to the engine's Input module; without that module each call
 * does nothing.
 */
#include "engine/ui/input_bridge.h"

#include "engine/core/engine.h"
#include "engine/platform/input.h"

namespace eng {

void collectPlatformInput(Engine& engine, std::vector<InputEvent>& events) {
  Input* in = engine.module<Input>();
  if (!in) return;
  // Appends, so events already in the list stay ahead of this frame's.
  events.insert(events.end(), in->frameEvents().begin(), in->frameEvents().end());
}

void publishPointerPosition(Engine& engine, Vec2 position) {
  if (Input* in = engine.module<Input>()) in->setPointerPosition(position);
}

void setPlatformTextInput(Engine& engine, bool on, const Rect& screenRect) {
  Input* in = engine.module<Input>();
  if (!in) return;
  if (on)
    in->startTextInput(screenRect);
  else
    in->stopTextInput();
}

}  // namespace eng
