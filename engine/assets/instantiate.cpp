/*
 * Creates live objects by two routes. A prefab goes through ObjectBuilder, which reads its data; a
 * live template goes through copyTree, which clones objects and components and records which copy
 * belongs to which source, after which remap redirects references with the finished map. Both
 * routes work between beginBuild and endBuild and set the world pose just before the build closes.
 * The public overloads choose the route and pass null pointers where the caller gave no position.
 */
#include "engine/assets/instantiate.h"

#include <unordered_map>

#include "engine/assets/component_registry.h"
#include "engine/assets/object_builder.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

namespace {

// Without a position the pose already built stays, even if a rotation was passed; with a position
// alone the rotation becomes identity. Scale is not touched.
void placeWorld(GameObject* obj, const Vec3* position, const Quat* rotation) {
  if (!obj || !position) return;
  obj->transform().setPositionAndRotation(*position, rotation ? *rotation : Quat::identity());
}

GameObject* instantiatePrefabAt(Engine& engine, const PrefabRef& prefab, GameObject* parent,
                                const Vec3* position, const Quat* rotation) {
  if (!prefab) {
    logError("instantiate: empty prefab reference '{}'", prefab.path);
    return nullptr;
  }
  engine.beginBuild();
  assets_detail::ObjectBuilder builder(engine);
  GameObject* root = builder.buildPrefab(*prefab.prefab, parent);
  placeWorld(root, position, rotation);
  engine.endBuild();
  return root;
}

using ObjectMap = std::unordered_map<const Object*, Object*>;

// Works depth first, recording objects and components in map and component pairs in comps for the
// later pass over fields. References cannot be redirected here, since a component on the root may
// point at a child that has not been copied yet.
GameObject* copyTree(Engine& engine, const GameObject& src, GameObject* parent, ObjectMap& map,
                     std::vector<std::pair<const Component*, Component*>>& comps) {
  const ComponentRegistry& reg = engine.registry();
  GameObject* obj = engine.createObject(src.name(), parent);
  map[&src] = obj;
  obj->setTag(src.tag());
  obj->setLayer(src.layer());
  obj->setActive(src.activeSelf());
  const Transform& st = src.transform();
  obj->transform().setLocalPosition(st.localPosition());
  obj->transform().setLocalRotation(st.localRotation());
  obj->transform().setLocalScale(st.localScale());
  for (const auto& c : src.components()) {
    if (!c->alive()) continue;
    // A component that clone returns null for enters neither map nor comps, so remap leaves
    // references to it as they are.
    if (Component* copy = reg.clone(*c, *obj)) {
      map[c.get()] = copy;
      comps.emplace_back(c.get(), copy);
    }
  }
  for (Transform* t : st.children())
    if (t->gameObject().alive()) copyTree(engine, t->gameObject(), obj, map, comps);
  return obj;
}

// Points references that aimed into the source subtree at the copy's matching part.
void remap(const ValueType& type, void* value, const ObjectMap& map) {
  // Arrays recurse down to their elements, so a list of references is redirected one by one, and
  // nested arrays work the same way. A target missing from the map lies outside the source subtree
  // or was not cloned, and is kept.
  switch (type.kind()) {
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef: {
      const auto& rt = static_cast<const RefType&>(type);
      if (Object* target = rt.get(value))
        if (auto it = map.find(target); it != map.end()) rt.assignExact(value, it->second);
      return;
    }
    case ValueKind::Binding: {
      auto* b = static_cast<Binding*>(value);
      // copyTree pairs a GameObject only with a GameObject, which is what makes the downcast below
      // valid.
      if (GameObject* target = b->target.get())
        if (auto it = map.find(target); it != map.end())
          b->target.reset(static_cast<GameObject*>(it->second));
      return;
    }
    case ValueKind::Array: {
      const auto& at = static_cast<const ArrayType&>(type);
      size_t n = at.size(value);
      for (size_t i = 0; i < n; ++i) remap(at.element(), at.at(value, i), map);
      return;
    }
    default:
      return;
  }
}

GameObject* copyObject(Engine& engine, const GameObject& source, GameObject* parent,
                       const Vec3* position, const Quat* rotation,
                       const Component* wanted = nullptr, Component** wantedCopy = nullptr) {
  if (!source.alive()) {
    logError("instantiate: the template object '{}' is destroyed", source.name());
    return nullptr;
  }
  engine.beginBuild();
  ObjectMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  GameObject* root = copyTree(engine, source, parent, map, comps);
  const ComponentRegistry& reg = engine.registry();
  // access gives the field's address inside the copy, so the template is not changed. If a
  // component on A refers to child B, the map turns B into its copy B2, and the field on the copy
  // of A then holds B2.
  for (auto& [src, copy] : comps) {
    const TypeInfo* t = reg.typeOf(*copy);
    for (const FieldInfo& f : t->fields()) remap(*f.type, f.access(*copy), map);
  }
  placeWorld(root, position, rotation);
  // The map covers components too, so the copy matching the wanted one is found without comparing
  // types or positions in the component list.
  if (wanted && wantedCopy) {
    auto it = map.find(wanted);
    *wantedCopy = it == map.end() ? nullptr : static_cast<Component*>(it->second);
  }
  engine.endBuild();
  return root;
}

}  // namespace

PrefabRef loadPrefab(Engine& engine, std::string_view path) {
  PrefabRef ref;
  ref.path = std::string(path);
  ref.prefab = engine.resources().loadPrefab(path);
  return ref;
}

GameObject* instantiate(Engine& engine, const PrefabRef& prefab, GameObject* parent) {
  return instantiatePrefabAt(engine, prefab, parent, nullptr, nullptr);
}

GameObject* instantiate(Engine& engine, const PrefabRef& prefab, Vec3 position, Quat rotation,
                        GameObject* parent) {
  return instantiatePrefabAt(engine, prefab, parent, &position, &rotation);
}

GameObject* instantiatePrefab(Engine& engine, std::string_view path, GameObject* parent) {
  PrefabRef ref = loadPrefab(engine, path);
  return ref ? instantiate(engine, ref, parent) : nullptr;
}

GameObject* instantiate(Engine& engine, const GameObject& source, GameObject* parent) {
  return copyObject(engine, source, parent, nullptr, nullptr);
}

GameObject* instantiate(Engine& engine, const GameObject& source, Vec3 position, Quat rotation,
                        GameObject* parent) {
  return copyObject(engine, source, parent, &position, &rotation);
}

Component* instantiateComponent(Engine& engine, const Component& source, GameObject* parent,
                                const Vec3* position, const Quat* rotation) {
  // Stays null both when copyObject refuses a destroyed template object and when clone left the
  // component out, so the check after the call covers both.
  Component* copy = nullptr;
  if (!source.alive()) {
    logError("instantiate: the template component is destroyed");
    return nullptr;
  }
  copyObject(engine, source.gameObject(), parent, position, rotation, &source, &copy);
  if (!copy)
    logError("instantiate: '{}' has no copy of the asked component (unregistered class?)",
             source.gameObject().name());
  return copy;
}

}  // namespace eng
