#pragma once
// The running game: objects, time, timers, routines, tweens, the main-thread queue,
// scenes, and the modules (physics, rendering, input, audio, web) that plug into the
// frame loop. One frame, in this order:
//   input -> first-frame hooks of new components -> fixed steps (physics-step hooks,
//   physics, contact callbacks, routines waiting for the step) -> per-frame hooks ->
//   routines -> timers and tweens -> animators -> late hooks -> routines waiting for the
//   end of the frame -> web pumps and the main-thread queue -> pending destroys ->
//   pending scene load -> render.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/timers.h"
#include "engine/core/tween.h"

namespace eng {

class ComponentRegistry;
class Resources;
class Settings;

// A subsystem that takes part in the frame loop. Hooks run in module registration order.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void processInput(Engine&) {}
  // One fixed step of 0.02 s, after the physics-step hooks of components.
  virtual void physicsStep(Engine&) {}
  virtual void animate(Engine&) {}
  // Just before the main-thread queue is drained (web completions, SDK callbacks).
  virtual void pump(Engine&) {}
  virtual void render(Engine&) {}
  // After pending destroys, before a pending scene load.
  virtual void endFrame(Engine&) {}
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine: the most recently constructed one still alive.
  static Engine* current();

  Time& time() { return time_; }
  Timers& timers() { return timers_; }
  Routines& routines() { return routines_; }
  Tweens& tweens() { return tweens_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  SceneManager& scenes() { return scenes_; }
  ComponentRegistry& registry() { return *registry_; }
  Resources& resources() { return *resources_; }
  // The settings file (shipped defaults merged with the user's file), set up by the app.
  Settings& settings() { return *settings_; }
  // Where the player's data lives (stored settings, caches, analytics files).
  const std::filesystem::path& dataDir() const { return dataDir_; }
  void setDataDir(std::filesystem::path dir) { dataDir_ = std::move(dir); }
  // Headless runs have no window: a virtual 1080 x 1920 screen, no GL.
  bool headless() const { return headless_; }
  void setHeadless(bool h) { headless_ = h; }

  // What the app prints when a run ends; the game fills in the attempt's result.
  struct RunReport {
    std::string outcome = "none";
    int coins = 0;
    bool stop = false;  // end the run at the end of this frame
  };
  RunReport& runReport() { return runReport_; }

  // Runs one frame of `realTicks` (50 for 1/60 s).
  void step(Ticks realTicks = 50);
  void stepSeconds(double realSeconds) { step(secondsToTicks(realSeconds)); }

  // --- Objects ---
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  // Objects created while a build is open get no hooks until the outermost build closes;
  // then they wake in creation order. Loaders use it so references can be wired first.
  void beginBuild() { ++buildDepth_; }
  void endBuild();
  bool building() const { return buildDepth_ > 0; }

  // Destroyed objects read as empty at once and lose their hooks; memory is freed at the
  // end of the frame, after their onDestroy.
  void destroy(GameObject* obj, double delaySeconds = 0);
  void destroy(Component* c, double delaySeconds = 0);
  void destroyImmediate(GameObject* obj);

  // Finds skip destroyed objects; without includeInactive they skip inactive ones too.
  GameObject* find(std::string_view name, bool includeInactive = false) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  // Finds run every frame (cameras, lights, renderers), so the components of each type are
  // cached until a component is added or freed; activity is checked at every call.
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (const auto& e : typeCache<T>())
      if (findable(e.component, includeInactive)) return static_cast<T*>(e.cast);
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& e : typeCache<T>())
      if (findable(e.component, includeInactive)) out.push_back(static_cast<T*>(e.cast));
    return out;
  }
  // Root objects in creation order (persistent ones included).
  std::vector<GameObject*> roots() const;
  // Live objects, active or not, persistent included.
  int objectCount() const;

  // --- Modules ---
  template <class T>
  T* addModule(std::unique_ptr<T> m) {
    T* p = m.get();
    modules_.push_back({std::type_index(typeid(T)), std::move(m)});
    return p;
  }
  template <class T>
  T* module() const {
    for (auto& e : modules_)
      if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.module.get());
    return nullptr;
  }

  // --- App events, delivered to every active component ---
  void setApplicationPaused(bool paused);
  void setApplicationFocus(bool focused);

  // A scene or prefab that could not be read. Each is logged where it is found.
  void reportContentError(const std::string& message);
  int contentErrors() const { return contentErrors_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;
  struct ModuleEntry {
    std::type_index type;
    std::unique_ptr<EngineModule> module;
  };

  struct TypeCacheEntry {
    Component* component;
    void* cast;  // the component as the cached type
  };
  struct TypeCache {
    uint64_t generation = 0;
    void* (*cast)(Component*) = nullptr;  // the component as this type, or null
    std::vector<TypeCacheEntry> entries;
  };
  template <class T>
  const std::vector<TypeCacheEntry>& typeCache() const {
    TypeCache& cache = typeCaches_[std::type_index(typeid(T))];
    if (!cache.cast) cache.cast = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    if (cache.generation != componentGeneration_) {
      cache.entries.clear();
      for (auto& o : objects_)
        for (auto& c : o->components_)
          if (T* t = dynamic_cast<T*>(c.get())) cache.entries.push_back({c.get(), t});
      cache.generation = componentGeneration_;
    }
    return cache.entries;
  }
  static bool findable(const Component* c, bool includeInactive) {
    const GameObject* o = c->owner_;
    return !c->destroyed_ && !o->destroyed_ && o->inScene_ &&
           (includeInactive || o->activeInHierarchy_);
  }
  void componentsChanged() { ++componentGeneration_; }
  // A new component spoils only the caches of the types it is: a stroke that adds pieces
  // every drag must not make every camera lookup scan the scene.
  void componentAdded(Component* c) {
    for (auto& [type, cache] : typeCaches_)
      if (cache.generation == componentGeneration_ && cache.cast(c)) cache.generation = 0;
  }

  void eachModule(void (EngineModule::*hook)(Engine&));
  void eachActiveComponent(const std::function<void(Component&)>& fn);
  void registerComponent(Component* c);
  void queueStart(Component* c);
  void runStarts();
  void runHook(std::vector<Component*>& list, Component::Hooks hook);
  void processDestroys();
  void destroySubtreeFlags(GameObject* obj);
  void destroyAllForSceneLoad();

  Time time_;
  Timers timers_;
  Routines routines_;
  Tweens tweens_;
  Dispatcher dispatcher_;
  SceneManager scenes_;
  std::unique_ptr<ComponentRegistry> registry_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Settings> settings_;
  std::filesystem::path dataDir_;
  bool headless_ = true;
  RunReport runReport_;
  std::vector<ModuleEntry> modules_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> updateList_, lateList_, fixedList_;
  std::vector<Ref<Component>> startQueue_;
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<GameObject*> built_;
  int buildDepth_ = 0;
  int contentErrors_ = 0;
  uint64_t componentGeneration_ = 1;
  mutable std::unordered_map<std::type_index, TypeCache> typeCaches_;
  bool listsDirty_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace eng
