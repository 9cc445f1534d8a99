/*
 * Finds component descriptions by registered name or by C++ class, and uses them to create, copy
 * and call components whose classes the caller does not know. One vector owns the descriptions and
 * two maps point into it; insert fills all three together, so both lookups lead to the same entry.
 * New components are fully prepared before they are handed to their owner, because joining it may
 * wake them.
 */
#include "engine/assets/component_registry.h"

#include "engine/core/log.h"

namespace eng {

ComponentRegistry::ComponentRegistry() = default;
ComponentRegistry::~ComponentRegistry() = default;

// Both keys are checked before anything is stored, so a refused registration leaves no trace: its
// description is freed on return and the caller gets the one that stays.
const TypeInfo& ComponentRegistry::insert(std::unique_ptr<TypeInfo> info) {
  if (auto it = byName_.find(info->name()); it != byName_.end()) {
    logError("component type '{}' registered twice; the first registration stays", info->name());
    return *it->second;
  }
  if (auto it = byType_.find(info->type()); it != byType_.end()) {
    logError("component class {} registered as '{}' and again as '{}'; the first stays",
             detail::readableTypeName(info->type()), it->second->name(), info->name());
    return *it->second;
  }
  // The raw pointer is taken before the move. It stays valid when the vector grows, since only the
  // unique_ptrs move, not the descriptions they own.
  const TypeInfo* p = info.get();
  types_.push_back(std::move(info));
  byName_.emplace(p->name(), p);
  byType_.emplace(p->type(), p);
  return *p;
}

const TypeInfo* ComponentRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* ComponentRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Looks up the exact dynamic class, so an unregistered subclass of a registered class gives null.
const TypeInfo* ComponentRegistry::typeOf(const Component& c) const {
  return find(std::type_index(typeid(c)));
}

std::string ComponentRegistry::displayName(std::type_index type) const {
  if (const TypeInfo* t = find(type)) return t->name();
  return detail::readableTypeName(type);
}

std::vector<const TypeInfo*> ComponentRegistry::types() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

Component* ComponentRegistry::create(std::string_view name, GameObject& owner) const {
  const TypeInfo* t = find(name);
  return t ? create(*t, owner) : nullptr;
}

Component* ComponentRegistry::create(const TypeInfo& type, GameObject& owner) const {
  std::unique_ptr<Component> c = type.create();
  if (!c) {
    logError("component type '{}' is abstract and cannot be created", type.name());
    return nullptr;
  }
  // Points at the name inside the registry's description rather than copying it, so that
  // description must stay alive while the component uses it.
  c->typeName_ = &type.name();
  return owner.addComponent(std::move(c));
}

Component* ComponentRegistry::clone(const Component& src, GameObject& owner) const {
  const TypeInfo* t = typeOf(src);
  if (!t) {
    logError("object '{}': component of unregistered class {} not copied", src.gameObject().name(),
             detail::readableTypeName(typeid(src)));
    return nullptr;
  }
  std::unique_ptr<Component> c = t->create();
  if (!c) {
    logError("object '{}': component of abstract type '{}' not copied", src.gameObject().name(),
             t->name());
    return nullptr;
  }
  c->typeName_ = &t->name();
  // Fields are copied before addComponent so that an awake run from there already sees them.
  copyFields(src, *c);
  // Set before it joins its object, so an active owner wakes it in the right state.
  c->enabled_ = src.enabled();
  return owner.addComponent(std::move(c));
}

// The classes must be identical, because each accessor casts the component to the class that was
// described without checking it.
bool ComponentRegistry::copyFields(const Component& from, Component& to) const {
  const TypeInfo* t = typeOf(from);
  if (!t || typeid(from) != typeid(to)) return false;
  // Accessors give writable pointers; reading from `from` through them changes nothing.
  Component& src = const_cast<Component&>(from);
  for (const FieldInfo& f : t->fields()) f.type->copy(f.access(to), f.access(src));
  return true;
}

// Goes through the components in their order, skipping dead and unregistered ones. The name alone
// decides the owner, whatever argument the method takes; with two overloads, `info` gets the one
// without an argument.
Component* ComponentRegistry::findMethodOwner(const GameObject& target, std::string_view method,
                                              const MethodInfo** info) const {
  for (const auto& c : target.components()) {
    if (!c->alive()) continue;
    const TypeInfo* t = typeOf(*c);
    if (!t || !t->hasMethod(method)) continue;
    if (info) *info = t->method(method, false);
    return c.get();
  }
  return nullptr;
}

bool ComponentRegistry::callMethod(GameObject& target, std::string_view method) const {
  return call(target, method, nullptr);
}

bool ComponentRegistry::callMethod(GameObject& target, std::string_view method,
                                   const std::string& arg) const {
  return call(target, method, &arg);
}

// A null `arg` means no argument, which differs from an empty string.
bool ComponentRegistry::call(GameObject& target, std::string_view method,
                             const std::string* arg) const {
  Component* c = findMethodOwner(target, method);
  if (!c) {
    logError("object '{}': no component has a method '{}'", target.name(), method);
    return false;
  }
  const TypeInfo* t = typeOf(*c);
  // The lookup falls back to the other overload when none fits, so the test below can say what is
  // wrong. Calling "open" with "red" where only open() exists finds that method and logs "takes no
  // argument"; later components are not tried.
  const MethodInfo* m = t->method(method, arg != nullptr);
  if (m->takesString != (arg != nullptr)) {
    logError("object '{}': method '{}.{}' {}", target.name(), t->name(), method,
             m->takesString ? "needs a string argument" : "takes no argument");
    return false;
  }
  static const std::string kNone;
  m->call(*c, arg ? *arg : kNone);
  return true;
}

}  // namespace eng
