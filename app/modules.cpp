#include "app/modules.h"

#include "engine/assets/component_registry.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/system.h"
#include "engine/platform/web_module.h"
#include "game/register_game.h"

namespace app {

bool installModules(eng::Engine& engine, const std::filesystem::path& assets, const Options& o,
                    Modules& modules) {
  (void)o;
  (void)modules;
  eng::registerEngineComponents(engine.registry());
  registerGameComponents(engine.registry());
  eng::installAssetLoaders(engine, assets.string());
  engine.addModule(std::make_unique<eng::WebModule>(engine.settings()));
  eng::PhysicsWorld::install(engine);
  return true;
}

int64_t runWindowed(eng::Engine& engine, const Options& o, Modules& modules) {
  (void)modules;
  int64_t n = 0;
  eng::Ticks dt = eng::secondsToTicks(o.dt);
  int frames = o.frames >= 0 ? o.frames : 600;
  for (; n < frames && !engine.runReport().stop && !eng::quitRequested(); ++n) engine.step(dt);
  return n;
}

bool writeScreenshot(eng::Engine& engine, Modules& modules, const std::string& file) {
  (void)engine;
  (void)modules;
  (void)file;
  return false;
}

}  // namespace app
