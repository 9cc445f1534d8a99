#pragma once
// The screen the UI lays out on and the sorting-layer table it shares with the renderer.
#include <string_view>

#include "engine/core/math.h"

namespace eng {

class Engine;

// Pixels of the drawable area: the window's, or the renderer's virtual screen (1080 x 1920
// unless a test sets another).
Vec2 uiScreenSize(Engine& engine);

// The named sorting layer's place (higher draws later); unknown names sort as "Default".
int uiSortingLayerValue(Engine& engine, std::string_view name);

}  // namespace eng
