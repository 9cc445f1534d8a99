#pragma once
// Where the event system meets the platform's input module (internal to engine/ui).
#include <vector>

#include "engine/ui/pointer_events.h"

namespace eng {

class Engine;

// The frame's pointer and text events from the input module (if the engine has one), in
// the order they happened.
void collectPlatformInput(Engine& engine, std::vector<InputEvent>& events);
// Tells the input module where "the pointer" is while an event is handled.
void publishPointerPosition(Engine& engine, Vec2 position);
// Turns the platform's text input (and the on-screen keyboard) on or off.
void setPlatformTextInput(Engine& engine, bool on, const Rect& screenRect);

}  // namespace eng
