#include "engine/render/render_frame.h"

namespace eng {

namespace {
// Draws nothing: the renderer has already done the traversal, sorting and batching.
class NullBackend final : public RenderBackend {
 public:
  void draw(const RenderFrame&) override {}
};
}  // namespace

std::unique_ptr<RenderBackend> makeNullBackend() {
  return std::make_unique<NullBackend>();
}

}  // namespace eng
