#include "engine/render/render_frame.h"

namespace eng {

std::unique_ptr<RenderBackend> makeGlBackend(bool gles, std::string* error) {
  (void)gles;
  if (error) *error = "GL backend not built yet";
  return nullptr;
}

}  // namespace eng
