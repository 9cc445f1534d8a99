/*
 * Turns resource paths into files under the resources directory and into shared, cached objects.
 * setRoot picks the directory and reads the aliases and layers; registerErased supplies a loader
 * and extensions for each type. loadErased, loadPrefab and loadText then all go through findFile,
 * which tries the name itself before its alias. Typed assets are cached by requested path and by
 * file, prefabs by file alone, and text is read again on every call.
 */
#include "engine/assets/resources.h"

#include <nlohmann/json.hpp>

#include "engine/assets/fields.h"
#include "engine/assets/file_util.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/platform/guarded_read.h"

namespace eng {

using assets_detail::isRegularFile;
using assets_detail::isSafeRelativePath;
using assets_detail::readFile;

namespace {

// Joins for error messages: {".png", ".jpg"} gives ".png, .jpg", and an empty list gives an empty
// string.
std::string joinExtensions(const std::vector<std::string>& exts) {
  std::string s;
  for (const auto& e : exts) s += (s.empty() ? "" : ", ") + e;
  return s;
}

}  // namespace

Resources::Resources() = default;
Resources::~Resources() = default;

// State from the previous root is dropped before anything is read, so no old asset, alias or layer
// survives the switch. Registered loaders are kept.
void Resources::setRoot(std::string assetsRoot, std::vector<std::string>* problems) {
  root_ = std::move(assetsRoot);
  clearCache();
  aliases_.clear();
  layers_ = LayerTable();
  auto problem = [&](std::string p) {
    if (problems)
      problems->push_back(std::move(p));
    else
      logError("{}", p);
  };

  const std::string aliasFile = resourcesDir() + "/aliases.json";
  nlohmann::ordered_json doc;
  if (auto e = readJsonFile(aliasFile, InputKind::Content, doc)) {
    // The alias file is optional, so its absence is not reported; other read errors are.
    if (e->code != ReadError::Code::Missing) problem(e->message());
  } else {
    if (!doc.is_object()) problem(aliasFile + ": expected {alias: path}");
    if (doc.is_object())
      for (const auto& [from, to] : doc.items()) {
        // The type test must come first, because get<std::string>() throws on a value that is not
        // a string. A bad entry is reported and skipped, and the rest still load.
        if (!to.is_string() || !isSafeRelativePath(from) ||
            !isSafeRelativePath(to.get<std::string>())) {
          problem(aliasFile + ": alias '" + from + "': value " + boundedDump(to) +
                  ": expected a resource path");
          continue;
        }
        addAlias(from, to.get<std::string>());
      }
  }

  const std::string layerFile = resourcesDir() + "/Physics/Layers.json";
  if (isRegularFile(layerFile)) {
    std::string error;
    if (!layers_.loadFile(layerFile, error)) problem(error);
  }
}

std::string Resources::resourcesDir() const {
  return root_.empty() ? std::string("resources") : root_ + "/resources";
}

void Resources::addAlias(std::string from, std::string to) {
  // A later alias for the same name replaces the earlier one.
  aliases_[std::move(from)] = std::move(to);
}

std::string Resources::resolveAlias(std::string_view path) const {
  auto it = aliases_.find(std::string(path));
  return it == aliases_.end() ? std::string() : it->second;
}

std::string Resources::findFile(std::string_view path,
                                const std::vector<std::string>& extensions) const {
  if (!isSafeRelativePath(path)) return {};
  const std::string dir = resourcesDir() + "/";
  // Extension order decides which file wins: with {".txt", ".json"}, "a/b" yields a/b.txt even if
  // a/b.json also exists.
  for (const auto& ext : extensions) {
    std::string f = dir + std::string(path) + ext;
    if (isRegularFile(f)) return f;
  }
  // An alias only serves names that have no file of their own.
  std::string alias = resolveAlias(path);
  // The target is checked again because addAlias accepts any string. Aliases are followed one step
  // only, so a target that is itself an alias is not resolved further.
  if (alias.empty() || !isSafeRelativePath(alias)) return {};
  for (const auto& ext : extensions) {
    std::string f = dir + alias + ext;
    if (isRegularFile(f)) return f;
  }
  return {};
}

std::optional<std::string> Resources::loadText(std::string_view path) {
  static const std::vector<std::string> kExts = {".txt", ".json"};
  std::string file = findFile(path, kExts);
  if (file.empty()) {
    logError("text resource '{}' not found in {}", path, resourcesDir());
    return std::nullopt;
  }
  std::string error;
  auto text = readFile(file, &error);
  if (!text) logError("text resource '{}' could not be read: {}", path, error);
  return text;
}

void Resources::registerErased(std::type_index type, ErasedLoader loader,
                               std::vector<std::string> extensions) {
  loaders_[type] = LoaderEntry{std::move(loader), std::move(extensions)};
  // Values made by the replaced loader are erased from both caches, so the next load uses the new
  // one. Holders of the old pointers keep them.
  for (auto* m : {&cache_, &byFile_})
    for (auto it = m->begin(); it != m->end();)
      it = it->first.first == type ? m->erase(it) : std::next(it);
}

// The type is part of both keys, so one path can hold a separate value for each type. Failures are
// not cached, and a later call searches again.
std::shared_ptr<void> Resources::loadErased(std::type_index type, std::string_view path,
                                            std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<void> {
    if (error)
      *error = std::move(why);
    else
      logError("{}", why);
    return nullptr;
  };
  auto key = std::make_pair(type, std::string(path));
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto lit = loaders_.find(type);
  if (lit == loaders_.end())
    return fail("resource '" + std::string(path) + "': no loader for " +
                detail::readableTypeName(type));
  std::string file = findFile(path, lit->second.extensions);
  if (file.empty())
    return fail("resource '" + std::string(path) + "' not found (" +
                joinExtensions(lit->second.extensions) + ") in " + resourcesDir());
  auto fileKey = std::make_pair(type, file);
  // Reached when another path, such as an alias, already loaded this file; the value is shared and
  // also stored under the new path.
  if (auto it = byFile_.find(fileKey); it != byFile_.end()) {
    cache_.emplace(std::move(key), it->second);
    return it->second;
  }
  std::shared_ptr<void> value;
  try {
    // A loader may fail by throwing a std::exception or by returning null; both become an error
    // message here. key is moved from only afterwards, so key.second is still valid.
    value = lit->second.load(key.second, file);
  } catch (const std::exception& e) {
    return fail("resource '" + std::string(path) + "' could not be read from " + file + ": " +
                e.what());
  }
  if (!value) return fail("resource '" + std::string(path) + "' could not be read from " + file);
  cache_.emplace(std::move(key), value);
  byFile_.emplace(std::move(fileKey), value);
  return value;
}

std::shared_ptr<const Prefab> Resources::loadPrefab(std::string_view path, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<const Prefab> {
    if (error)
      *error = std::move(why);
    else
      logError("{}", why);
    return nullptr;
  };
  static const std::vector<std::string> kExts = {".json"};
  std::string file = findFile(path, kExts);
  if (file.empty())
    return fail("prefab '" + std::string(path) + "' not found in " + resourcesDir());
  // Keyed by file, so an alias and its target share one parse.
  if (auto it = prefabs_.find(file); it != prefabs_.end()) return it->second;
  auto doc = std::make_unique<nlohmann::ordered_json>();
  if (auto e = readJsonFile(file, InputKind::Content, *doc))
    return fail("prefab '" + std::string(path) + "': " + e->message());
  if (!doc->is_object()) return fail(file + ": a prefab file holds one object");
  // The prefab keeps the path of the first request, even if later callers reach the same file by
  // another name.
  auto prefab = std::make_shared<const Prefab>(std::string(path), file, std::move(doc));
  prefabs_.emplace(file, prefab);
  return prefab;
}

// Drops only the cache's own references: assets still held elsewhere stay alive, and loaders,
// aliases and layers are untouched.
void Resources::clearCache() {
  cache_.clear();
  byFile_.clear();
  prefabs_.clear();
}

}  // namespace eng
