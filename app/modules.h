#pragma once
// Which engine modules a run uses, and the windowed loop.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/app.h"

namespace eng {
class Engine;
}

namespace app {

struct Modules {
  bool window = false;
};

bool installModules(eng::Engine& engine, const std::filesystem::path& assets, const Options& o,
                    Modules& modules);
// Runs until quit or --frames; returns the frames run.
int64_t runWindowed(eng::Engine& engine, const Options& o, Modules& modules);
bool writeScreenshot(eng::Engine& engine, Modules& modules, const std::string& file);

}  // namespace app
