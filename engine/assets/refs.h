#pragma once
// Values that scene and prefab data hand to component fields besides plain numbers: assets by
// resource path, prefabs that can be instantiated, and method bindings for buttons and
// animation events. Object and component references are plain eng::Ref<T> (core/object.h).
#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"

namespace eng {

class GameObject;
class Prefab;

// An asset of type T (material, sprite, clip...) named by its resource path. Loaded through the
// loader registered for T in Resources; `value` is empty when the path is empty or missing.
template <class T>
struct Asset {
  std::string path;
  std::shared_ptr<T> value;

  T* get() const { return value.get(); }
  T* operator->() const { return value.get(); }
  T& operator*() const { return *value; }
  explicit operator bool() const { return value != nullptr; }
};

// A prefab asset by resource path; instantiate it with eng::instantiate (instantiate.h).
struct PrefabRef {
  std::string path;
  std::shared_ptr<const Prefab> prefab;

  explicit operator bool() const { return prefab != nullptr; }
};

// A call of a component method by name on a target object, as buttons and animation events
// store it. Invoking calls the method on the first component of the target that has a method
// of that name (see ComponentRegistry::callMethod).
struct Binding {
  Ref<GameObject> target;
  std::string method;
  // When set, the method must take a string; when not, it must take nothing.
  std::optional<std::string> argument;

  // False, with a log line, when the target is gone or has no matching method.
  bool invoke() const;
  explicit operator bool() const { return !method.empty(); }
};

}  // namespace eng
