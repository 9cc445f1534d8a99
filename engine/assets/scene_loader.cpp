/*
 * Turns a scene name into a checked JSON document and later into objects. JsonSceneSource maps the
 * name to a path, reads the file and checks its outer shape in prepare, and the PreparedScene it
 * returns owns the parsed document. Nothing is built until build hands that document to
 * ObjectBuilder, so a failed prepare has created no objects. installAssetLoaders sets the resource
 * root first and then registers the scene source for the same folder.
 */
#include "engine/assets/scene_loader.h"

#include <nlohmann/json.hpp>

#include "engine/assets/file_util.h"
#include "engine/assets/object_builder.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/platform/guarded_read.h"

namespace eng {

namespace {

class JsonScene final : public PreparedScene {
 public:
  JsonScene(std::string file, nlohmann::ordered_json doc)
      : file_(std::move(file)), doc_(std::move(doc)) {}
  void build(Engine& engine) override {
    assets_detail::ObjectBuilder builder(engine);
    builder.buildScene(doc_, file_);
  }

 private:
  std::string file_;
  // The ordered variant keeps object keys in file order; plain nlohmann::json would sort them.
  nlohmann::ordered_json doc_;
};

}  // namespace

JsonSceneSource::JsonSceneSource(std::string assetsRoot) : root_(std::move(assetsRoot)) {}

std::string JsonSceneSource::fileOf(const std::string& name) const {
  // Scene names reach us from remote data (the level order); only plain names map to files.
  if (!assets_detail::isSafeRelativePath(name) || name.find('/') != std::string::npos) return {};
  // Root "data" and name "Menu" give "data/scenes/Menu.json"; an empty root gives a path relative
  // to the working directory.
  return (root_.empty() ? std::string("scenes/") : root_ + "/scenes/") + name + ".json";
}

bool JsonSceneSource::exists(const std::string& name) const {
  std::string file = fileOf(name);
  return !file.empty() && assets_detail::isRegularFile(file);
}

std::unique_ptr<PreparedScene> JsonSceneSource::prepare(const std::string& name,
                                                        std::string& error) {
  std::string file = fileOf(name);
  if (file.empty()) {
    error = "not a valid scene name";
    return nullptr;
  }
  nlohmann::ordered_json doc;
  if (auto e = readJsonFile(file, InputKind::Content, doc)) {
    error = e->code == ReadError::Code::Missing ? "no scene file " + file : e->message();
    return nullptr;
  }
  // The order of tests matters: operator[] on a document that is not const would add a null
  // "objects" when the key is missing, so contains runs first.
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    error = file + ": a scene is {\"objects\": [...]}";
    return nullptr;
  }
  return std::make_unique<JsonScene>(std::move(file), std::move(doc));
}

void installAssetLoaders(Engine& engine, const std::string& assetsRoot) {
  std::vector<std::string> problems;
  engine.resources().setRoot(assetsRoot, &problems);
  for (const std::string& p : problems) engine.reportContentError("content error: " + p);
  engine.scenes().setSource(std::make_shared<JsonSceneSource>(assetsRoot));
}

}  // namespace eng
