#pragma once
// Scenes from JSON files: <assets root>/scenes/NAME.json. A file that is missing or not valid
// JSON fails the load (the current scene stays); errors inside a readable file (unknown type
// or field, wrong value, unresolved reference) are reported one line each as content errors
// and the rest of the scene is built.
#include <memory>
#include <string>

#include "engine/core/scene_manager.h"

namespace eng {

class Engine;

class JsonSceneSource final : public SceneSource {
 public:
  explicit JsonSceneSource(std::string assetsRoot);
  std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string& error) override;
  bool exists(const std::string& name) const override;
  // The file for a scene name; empty for names that are not plain file names.
  std::string fileOf(const std::string& name) const;

 private:
  std::string root_;
};

// Points the engine's resources and scene source at an assets folder (the one holding
// resources/ and scenes/); problems with the layer or alias tables count as content errors.
void installAssetLoaders(Engine& engine, const std::string& assetsRoot);

}  // namespace eng
