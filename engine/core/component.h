#pragma once
// A behaviour attached to a GameObject. The engine calls the hooks at fixed moments of
// the frame (see Engine::step). Components are owned by their object.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace eng {

class GameObject;
class Transform;
class Engine;
class Collider;
struct Collision;
class Routine;
class RoutineHandle;
class ComponentRegistry;

class Component : public Object {
 public:
  // Which per-frame hooks the engine calls; components that need none say so in their
  // constructor, so the frame loop skips them.
  enum Hooks : uint32_t {
    kUpdate = 1,
    kLateUpdate = 2,
    kFixedUpdate = 4,
    kAllHooks = kUpdate | kLateUpdate | kFixedUpdate,
  };

  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;

  // The registered type name ("Rigidbody"), or empty for unregistered types.
  const std::string& typeName() const;

  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  bool compareTag(std::string_view tag) const;

  // Routines: run at once up to their first wait, then resumed by the frame loop. They end
  // when the object is destroyed or deactivated.
  RoutineHandle startRoutine(Routine routine);
  RoutineHandle startRoutine(std::string name, Routine routine);
  void stopRoutine(const RoutineHandle& handle);
  void stopRoutine(std::string_view name);
  void stopAllRoutines();

  // Lifecycle hooks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void fixedUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onApplicationFocus(bool /*focused*/) {}
  // Physics contacts, delivered after the step.
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  // The object's layer changed, or it moved to another parent (engine components react).
  virtual void onLayerChanged() {}
  virtual void onParentChanged() {}

  uint32_t hooks() const { return hooks_; }
  bool awakened() const { return awakened_; }
  bool started() const { return started_; }

 protected:
  void setHooks(uint32_t h) { hooks_ = h; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class Transform;
  friend class ComponentRegistry;  // names the components it creates, copies enabled_
  GameObject* owner_ = nullptr;
  mutable const std::string* typeName_ = nullptr;  // looked up lazily for code-added ones
  uint32_t hooks_ = kAllHooks;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
  bool destroyed_ = false;
};

}  // namespace eng
