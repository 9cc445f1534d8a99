#pragma once
// Assets by resource path. A path such as "Hand/HandMOVE" names a file below
// <assets root>/resources: "Hand/HandMOVE.json" for a prefab, ".txt" for texts, and whatever
// extensions a module's loader declares (".png" pictures, ".ogg"/".wav" audio...). Lookup is
// case-sensitive; resources/aliases.json maps extra names onto existing paths. Paths that try
// to leave the resources folder (absolute, "..", backslashes) read as missing.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/layers.h"

namespace eng {

class Prefab;

class Resources {
 public:
  template <class T>
  using Loader =
      std::function<std::shared_ptr<T>(const std::string& path, const std::string& file)>;

  Resources();
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // The folder that holds resources/ and scenes/. Reads resources/aliases.json and
  // resources/Physics/Layers.json when present and empties the caches. Problems with those two
  // files are appended to `problems` (or logged when it is null); the rest still applies.
  void setRoot(std::string assetsRoot, std::vector<std::string>* problems = nullptr);
  const std::string& root() const { return root_; }
  std::string resourcesDir() const;

  // "Hand/HandMove" reads as "Hand/HandMOVE" when the alias table says so.
  void addAlias(std::string from, std::string to);
  // The file for a resource path with the first of `extensions` that exists; empty when none.
  std::string findFile(std::string_view path, const std::vector<std::string>& extensions) const;
  bool exists(std::string_view path, const std::vector<std::string>& extensions) const {
    return !findFile(path, extensions).empty();
  }

  // A text resource (.txt, then .json); nullopt and one log line when missing.
  std::optional<std::string> loadText(std::string_view path);

  // Loaders of asset types; a later registration for the same type replaces the earlier one.
  template <class T>
  void registerLoader(Loader<T> loader, std::vector<std::string> extensions) {
    registerErased(
        typeid(T),
        [loader = std::move(loader)](const std::string& path, const std::string& file)
            -> std::shared_ptr<void> { return loader(path, file); },
        std::move(extensions));
  }
  bool hasLoader(std::type_index type) const { return loaders_.count(type) > 0; }

  // The asset, cached per type and path; null and one log line when missing, when the loader
  // fails, or when no loader is registered for T.
  template <class T>
  std::shared_ptr<T> load(std::string_view path) {
    return std::static_pointer_cast<T>(loadErased(typeid(T), path, nullptr));
  }
  // As load; with `error` set the failure goes there instead of the log.
  std::shared_ptr<void> loadErased(std::type_index type, std::string_view path, std::string* error);

  // A prefab file, parsed once and cached. Null with `error` set (or logged when `error` is
  // null) when missing or not valid JSON.
  std::shared_ptr<const Prefab> loadPrefab(std::string_view path, std::string* error = nullptr);

  LayerTable& layers() { return layers_; }
  const LayerTable& layers() const { return layers_; }

  // Drops every cached asset and prefab (assets held elsewhere stay alive).
  void clearCache();

 private:
  using ErasedLoader =
      std::function<std::shared_ptr<void>(const std::string& path, const std::string& file)>;
  struct LoaderEntry {
    ErasedLoader load;
    std::vector<std::string> extensions;
  };
  void registerErased(std::type_index type, ErasedLoader loader,
                      std::vector<std::string> extensions);
  std::string resolveAlias(std::string_view path) const;

  std::string root_;
  std::unordered_map<std::string, std::string> aliases_;
  std::unordered_map<std::type_index, LoaderEntry> loaders_;
  // By the path asked for, and by file so an alias and its target share one asset.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> byFile_;
  std::unordered_map<std::string, std::shared_ptr<const Prefab>> prefabs_;
  LayerTable layers_;
};

}  // namespace eng
