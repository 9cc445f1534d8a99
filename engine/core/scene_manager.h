#pragma once
// Scenes by name. A load is deferred to the end of the frame: every object not marked
// persistent is destroyed, then the new scene is built; sceneLoaded is raised once, after
// the new objects exist and their creation and enabled hooks ran, before their first
// frame. A scene that does not exist (or cannot be read) is logged, the current scene
// stays, and it counts as a content error.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/event.h"

namespace eng {

class Engine;

enum class LoadSceneMode { Single, Additive };

struct SceneInfo {
  std::string name;
};

// A scene read from its source and checked, ready to be built.
class PreparedScene {
 public:
  virtual ~PreparedScene() = default;
  // Creates the scene's objects inside an open build of `engine`.
  virtual void build(Engine& engine) = 0;
};

// Where scenes come from (the asset loader implements it).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Null with `error` set when the scene is missing or broken.
  virtual std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string& error) = 0;
  virtual bool exists(const std::string& name) const = 0;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  void setSource(std::shared_ptr<SceneSource> source) { source_ = std::move(source); }
  SceneSource* source() const { return source_.get(); }

  const std::string& activeSceneName() const { return active_.name; }
  const SceneInfo& activeScene() const { return active_; }
  // Deferred to the end of the frame; a second request in the same frame replaces it.
  void loadScene(const std::string& name);
  bool loadPending() const { return !pending_.empty(); }
  // Loads at once (start-up, tests). Returns false when the scene could not be loaded.
  bool loadSceneNow(const std::string& name);
  bool sceneExists(const std::string& name) const;

  Event<const SceneInfo&, LoadSceneMode> sceneLoaded;

  // Called by the frame loop.
  void processPending();

 private:
  Engine& engine_;
  std::shared_ptr<SceneSource> source_;
  SceneInfo active_;
  std::string pending_;
};

}  // namespace eng
