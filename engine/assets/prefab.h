#pragma once
// A prefab asset: one object tree as JSON, parsed once (Resources::loadPrefab) and built
// anew by every instantiate. The format is docs/content-format.md.
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace eng {

class Prefab {
 public:
  Prefab(std::string path, std::string file, std::unique_ptr<nlohmann::ordered_json> root);
  ~Prefab();
  Prefab(const Prefab&) = delete;
  Prefab& operator=(const Prefab&) = delete;

  // The resource path it was loaded by ("Hand/HandMOVE") and its file.
  const std::string& path() const { return path_; }
  const std::string& file() const { return file_; }
  // The root object's description.
  const nlohmann::ordered_json& root() const { return *root_; }

 private:
  std::string path_;
  std::string file_;
  std::unique_ptr<nlohmann::ordered_json> root_;
};

}  // namespace eng
