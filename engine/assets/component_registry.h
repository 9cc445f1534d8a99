#pragma once
// Component classes by name, with their field and method descriptions (fields.h). Types are
// registered explicitly at start-up, never by static initialisers (static libraries drop
// them): registerEngineComponents(registry), then the game's registerGameComponents.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/fields.h"

namespace eng {

class ComponentRegistry {
 public:
  ComponentRegistry();
  ~ComponentRegistry();
  ComponentRegistry(const ComponentRegistry&) = delete;
  ComponentRegistry& operator=(const ComponentRegistry&) = delete;

  // Registers T under `name`. T is default-constructible and has
  // `static void describe(eng::Fields<T>&)`. A second registration of the same name or class
  // is logged and ignored (the first stays).
  template <class T>
  const TypeInfo& add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "registered types are components");
    static_assert(std::is_default_constructible_v<T>,
                  "registered types need a default constructor");
    static_assert(
        requires(Fields<T> & f) { T::describe(f); },
        "registered types need static void describe(eng::Fields<T>&)");
    auto info = std::make_unique<TypeInfo>(
        std::move(name), std::type_index(typeid(T)),
        [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    Fields<T> f(*info);
    T::describe(f);
    return insert(std::move(info));
  }

  // A base class that data may name ("Collider.enabled" overrides, messages) but not create.
  template <class T>
  const TypeInfo& addAbstract(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "registered types are components");
    static_assert(
        requires(Fields<T> & f) { T::describe(f); },
        "registered types need static void describe(eng::Fields<T>&)");
    auto info = std::make_unique<TypeInfo>(
        std::move(name), std::type_index(typeid(T)), nullptr,
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    Fields<T> f(*info);
    T::describe(f);
    return insert(std::move(info));
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  template <class T>
  const TypeInfo* find() const {
    return find(std::type_index(typeid(T)));
  }
  // The registration of the component's own (most derived) class; null when unregistered.
  const TypeInfo* typeOf(const Component& c) const;
  // The registered name of a class, or a readable C++ name for messages.
  std::string displayName(std::type_index type) const;
  std::vector<const TypeInfo*> types() const;

  // A fresh component of the named type added to `owner` (its awake follows the usual rules:
  // now if the object is live and active, else when it wakes). Null when the name is unknown
  // or abstract.
  Component* create(std::string_view name, GameObject& owner) const;
  Component* create(const TypeInfo& type, GameObject& owner) const;
  // A fresh component of src's class on `owner` carrying src's described fields and enabled
  // flag; null (and a log line) when src's class is unregistered.
  Component* clone(const Component& src, GameObject& owner) const;
  // Copies every described field of `from` onto `to`; both must be of the same class.
  bool copyFields(const Component& from, Component& to) const;

  // Calls `method` on the first component of `target` whose class has a method of that name
  // (buttons, animation events). Without an argument the method must take nothing; with one
  // it must take a string. False, with a log line, when no component has it or the argument
  // does not fit.
  bool callMethod(GameObject& target, std::string_view method) const;
  bool callMethod(GameObject& target, std::string_view method, const std::string& arg) const;
  // The first component of `target` with a method of that name, or null.
  Component* findMethodOwner(const GameObject& target, std::string_view method,
                             const MethodInfo** info = nullptr) const;

 private:
  const TypeInfo& insert(std::unique_ptr<TypeInfo> info);
  bool call(GameObject& target, std::string_view method, const std::string* arg) const;

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, const TypeInfo*> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

// Registers every engine component type; one call per type, so modules add their lines here.
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace eng
