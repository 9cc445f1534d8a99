/*
 * Computes the cache paths once and hands out references to them: each accessor goes through
 * paths(), which fills the record that held() keeps until reset().
 */
#include "game/startup/path_helper.h"

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "engine/platform/settings.h"

namespace {

struct Paths {
  std::filesystem::path root, data, remote, weaponRemote;
};

std::optional<Paths>& held() {
  static std::optional<Paths> paths;
  return paths;
}

const Paths& paths() {
  auto& p = held();
  if (!p) {
    Paths made;
    eng::Engine* engine = eng::Engine::current();
    // Takes the engine's own directory first, then one resolved from its settings, then one
    // resolved from empty settings. The choice sticks: a first call made before an engine runs
    // keeps the fallback paths until reset().
    if (engine && !engine->dataDir().empty()) {
      made.root = engine->dataDir();
    } else if (engine) {
      made.root = eng::resolveDataDirectory({}, engine->settings());
    } else {
      eng::Settings none;
      made.root = eng::resolveDataDirectory({}, none);
      eng::logError("kvt PathHelper: no engine running; caches go to {}", made.root.string());
    }
    made.data = made.root / "data";
    made.remote = made.data / "remote.data";
    made.weaponRemote = made.data / "weapon_remote.data";
    p = std::move(made);
  }
  return *p;
}

}  // namespace

const std::filesystem::path& PathHelper::CACHE_ROOT_DIRECTORY() {
  return paths().root;
}
const std::filesystem::path& PathHelper::CACHE_DATA_DIRECTORY() {
  return paths().data;
}
const std::filesystem::path& PathHelper::CACHE_REMOTE_CONFIG_FILE() {
  return paths().remote;
}
const std::filesystem::path& PathHelper::CACHE_WEAPON_REMOTE_CONFIG_FILE() {
  return paths().weaponRemote;
}
// References handed out earlier point into the record destroyed here, so they must be fetched
// again.
void PathHelper::reset() {
  held().reset();
}
