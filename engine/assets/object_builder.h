#pragma once
// Builds objects from scene and prefab JSON (internal to engine/assets). Runs inside an open
// engine build; every data error becomes one content error line and the rest is built.
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Engine;
class GameObject;
class Prefab;
}  // namespace eng

namespace eng::assets_detail {

struct FileContext;

class ObjectBuilder {
 public:
  explicit ObjectBuilder(Engine& engine);
  ~ObjectBuilder();

  // A scene document ({"objects": [...]}) as root objects.
  void buildScene(const nlohmann::ordered_json& doc, const std::string& file);
  // One copy of a prefab under `parent`, its references resolved; null when its root could
  // not be built.
  GameObject* buildPrefab(const Prefab& prefab, GameObject* parent);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::assets_detail
