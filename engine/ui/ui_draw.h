#pragma once
// Turns the UI of the frame into the renderer's batch: one list per canvas that sorts on its
// own, bottom to top, its graphics in hierarchy order.
namespace eng {

class Engine;
class UiBatch;

// Lays the UI out for the current screen and appends its quads to `batch`.
void buildUiBatch(Engine& engine, UiBatch& batch);

}  // namespace eng
