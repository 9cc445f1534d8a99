/*
 * Sets up the engine modules a run needs, drives the windowed loop and saves the last frame as an
 * image. installModules has to come first: it registers component types and asset loaders, opens a
 * window where one is needed, then adds the modules in frame order. The window and renderer it
 * leaves in Modules are what the loop presents with and the screenshot reads from. Modules owns
 * the window, while the renderer belongs to the engine and is only pointed to.
 */
#include "app/modules.h"

#include <cstdio>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/scene_loader.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/platform/system.h"
#include "engine/platform/web_module.h"
#include "engine/platform/window.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "game/register_game.h"

namespace app {

// Both are defined here because the header only forward-declares eng::Window, and unique_ptr needs
// the complete type to delete it.
Modules::Modules() = default;
Modules::~Modules() = default;

bool installModules(eng::Engine& engine, const std::filesystem::path& assets, const Options& o,
                    Modules& modules) {
  eng::registerEngineComponents(engine.registry());
  registerGameComponents(engine.registry());
  eng::installAssetLoaders(engine, assets.string());

  // A screenshot needs GL even in a headless run: the window then stays hidden (and under
  // SDL_VIDEODRIVER=offscreen no display is needed at all).
  if (!o.headless || !o.screenshot.empty()) {
    eng::WindowOptions wo;
    wo.hidden = o.headless;
    if (o.width > 0 && o.height > 0) {
      wo.width = o.width;
      wo.height = o.height;
    }
    std::string error;
    modules.window = eng::Window::create(wo, &error);
    if (!modules.window) {
      std::fprintf(stderr, "window: %s\n", error.c_str());
      // A headless run carries on without its window, and the renderer is then created through the
      // windowless branch below.
      if (!o.headless) return false;
    }
  }
  // Frame phases run in the order modules are added: input before UI routing.
  engine.addModule(std::make_unique<eng::Input>(modules.window.get()));
  eng::EventSystem::install(engine);
  eng::PhysicsWorld::install(engine);
  eng::Animation::install(engine);
  eng::Audio::Options audio;
  audio.openDevice = !o.headless;  // headless runs stay silent and exact
  eng::Audio::install(engine, audio);
  engine.addModule(std::make_unique<eng::WebModule>(engine.settings()));
  modules.renderer = modules.window ? engine.addModule(std::make_unique<eng::Renderer>(
                                          eng::Renderer::Backend::GL, modules.window.get()))
                                    : engine.addModule(eng::Renderer::create(engine, nullptr));
  // Windowed runs get this too, so the virtual screen matches the window size asked for.
  if (o.width > 0 && o.height > 0)
    modules.renderer->setVirtualScreenSize(
        {static_cast<float>(o.width), static_cast<float>(o.height)});
  eng::installRenderAssets(engine);
  // Set before any frame runs, since writeScreenshot is called only after the last one has been
  // drawn.
  if (!o.screenshot.empty()) modules.renderer->setKeepLastFrame(true);
  return true;
}

int64_t runWindowed(eng::Engine& engine, const Options& o, Modules& modules) {
  int64_t n = 0;
  const int64_t limit = o.frames >= 0 ? o.frames : -1;
  eng::Time& time = engine.time();
  // No frame has been timed yet, so the first step is 1/60 s. After that each step lasts what
  // pace() returned for the frame before.
  double last = 1.0 / 60.0;
  while ((limit < 0 || n < limit) && !engine.runReport().stop && !eng::quitRequested()) {
    engine.step(eng::secondsToTicks(last));
    ++n;
    if (modules.window) {
      modules.window->swap();
      last = modules.window->pace(time.targetFrameRate());
    }
  }
  return n;
}

bool writeScreenshot(eng::Engine&, Modules& modules, const std::string& file) {
  if (!modules.renderer) return false;
  std::string error;
  if (!modules.renderer->writeScreenshot(file, &error)) {
    std::fprintf(stderr, "screenshot: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace app
