/*
 * Forwards to the renderer's screen size and sorting-layer table, keeping those headers out of
 * ui_screen.h.
 */
#include "engine/ui/ui_screen.h"

#include "engine/render/screen.h"
#include "engine/render/sorting_layers.h"

namespace eng {

Vec2 uiScreenSize(Engine& engine) {
  return screenSize(engine);
}

int uiSortingLayerValue(Engine& engine, std::string_view name) {
  return sortingLayers(engine).value(name);
}

}  // namespace eng
