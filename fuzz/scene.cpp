// Scenes and prefabs: the input is a scene, optionally followed by a line "//prefab" and a
// prefab the scene may instance as "Fuzz/Prefab". The scene is loaded into a headless engine
// with the shipped resources and run for a few frames.
#include <filesystem>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

// A copy of the assets folder made of links, with room for the input's own files.
fs::path assetsRoot() {
  const fs::path root = fuzz::scratch() / "assets";
  const fs::path shipped = fs::path(BEAMHAND_ASSETS);
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "resources" / "Fuzz");
  for (const auto& e : fs::directory_iterator(shipped / "resources"))
    fs::create_symlink(e.path(), root / "resources" / e.path().filename());
  for (const auto& e : fs::directory_iterator(shipped / "scenes"))
    fs::create_symlink(e.path(), root / "scenes" / e.path().filename());
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = (fuzz::quietLogs(), assetsRoot());
  static std::unique_ptr<eng::Engine> engine = fuzz::makeEngine(root);
  std::string_view text = fuzz::asText(data, size);
  std::string_view scene = text, prefab;
  if (size_t cut = text.find("\n//prefab\n"); cut != std::string_view::npos) {
    scene = text.substr(0, cut);
    prefab = text.substr(cut + 10);
  }
  fuzz::writeScratch("assets/scenes/Fuzz.json", scene);
  fuzz::writeScratch("assets/resources/Fuzz/Prefab.json", prefab);
  engine->resources().clearCache();
  if (engine->scenes().loadSceneNow("Fuzz")) {
    for (int i = 0; i < 3; ++i) engine->stepSeconds(1.0 / 60.0);
  }
  return 0;
}
