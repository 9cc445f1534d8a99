#pragma once
// Creating objects from prefabs and from live template objects. Each copy is made inside an
// engine build: its fields are set and its references wired before its awake and onEnable run,
// which happens inside the call (so the caller may set fields before start). A copy of an
// inactive template stays inactive and wakes when first shown.
//
// Without a position the copy takes the template's local position, rotation and scale under
// the new parent (or as a root); with one, `position` and `rotation` are world values and the
// scale is the template's local scale.
#include <concepts>
#include <string_view>

#include "engine/assets/refs.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace eng {

class Engine;

// The prefab at a resource path; empty, with a log line, when it is missing or unreadable.
PrefabRef loadPrefab(Engine& engine, std::string_view path);

// Null (with a log line) for an empty PrefabRef; data errors inside the prefab are reported
// as content errors and the rest of it is built.
GameObject* instantiate(Engine& engine, const PrefabRef& prefab, GameObject* parent = nullptr);
GameObject* instantiate(Engine& engine, const PrefabRef& prefab, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);
// loadPrefab + instantiate.
GameObject* instantiatePrefab(Engine& engine, std::string_view path, GameObject* parent = nullptr);

// A copy of a live object and its subtree in their current state: name, tag, layer, active
// flags, transforms, and every registered component with its described fields and enabled
// flag. References inside the copy that pointed into the source subtree point at the matching
// part of the copy; references to anything else are kept. Components of unregistered classes
// are logged and left out.
GameObject* instantiate(Engine& engine, const GameObject& source, GameObject* parent = nullptr);
GameObject* instantiate(Engine& engine, const GameObject& source, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);

// Copies the component's object and returns the copy's matching component.
Component* instantiateComponent(Engine& engine, const Component& source, GameObject* parent,
                                const Vec3* position, const Quat* rotation);
template <class C>
requires std::derived_from<C, Component> C* instantiate(Engine& engine, const C& source,
                                                        GameObject* parent = nullptr) {
  return static_cast<C*>(instantiateComponent(engine, source, parent, nullptr, nullptr));
}
template <class C>
requires std::derived_from<C, Component> C* instantiate(Engine& engine, const C& source,
                                                        Vec3 position, Quat rotation,
                                                        GameObject* parent = nullptr) {
  return static_cast<C*>(instantiateComponent(engine, source, parent, &position, &rotation));
}

}  // namespace eng
