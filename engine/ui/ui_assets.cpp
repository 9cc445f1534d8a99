#include "engine/ui/ui_assets.h"

#include <stdexcept>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/ui/font.h"

namespace eng {

void installUiAssets(Engine& engine) {
  // Loader failures leave as exceptions; Resources reports them with the resource path.
  engine.resources().registerLoader<Font>(
      [](const std::string&, const std::string& file) {
        std::string error;
        auto f = Font::loadFile(file, 0, &error);
        if (!f) throw std::runtime_error(error);
        return f;
      },
      {".ttf", ".otf", ".ttc"});
}

}  // namespace eng
