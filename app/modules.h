#pragma once
// Which engine modules a run uses, and the windowed loop.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"

namespace eng {
class Engine;
class Window;
class Renderer;
}  // namespace eng

namespace app {

struct Modules {
  Modules();
  ~Modules();
  std::unique_ptr<eng::Window> window;  // none in headless runs without a screenshot
  eng::Renderer* renderer = nullptr;
};

bool installModules(eng::Engine& engine, const std::filesystem::path& assets, const Options& o,
                    Modules& modules);
// Runs until quit or --frames; returns the frames run.
int64_t runWindowed(eng::Engine& engine, const Options& o, Modules& modules);
bool writeScreenshot(eng::Engine& engine, Modules& modules, const std::string& file);

}  // namespace app
