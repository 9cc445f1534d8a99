/*
 * Supplies the parts of the field descriptions that need no templates: readable type names for
 * messages, lookups by name or value, and the rules for adding fields and methods to a class. It
 * also carries out a binding, passing the target object and method name to the component registry
 * of the target's engine.
 */
#include "engine/assets/fields.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/assets/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

// Enum, array, reference and asset types override this with a more exact name, so for those kinds
// the text here is only a fallback.
std::string ValueType::name() const {
  switch (kind_) {
    case ValueKind::Bool:
      return "bool";
    case ValueKind::Int:
      return "int";
    case ValueKind::Int64:
      return "int64";
    case ValueKind::Float:
      return "float";
    case ValueKind::Double:
      return "double";
    case ValueKind::String:
      return "string";
    case ValueKind::Vec2:
      return "Vec2";
    case ValueKind::Vec3:
      return "Vec3";
    case ValueKind::Vec4:
      return "Vec4";
    case ValueKind::Quat:
      return "Quat";
    case ValueKind::Color:
      return "Color";
    case ValueKind::LayerMask:
      return "LayerMask";
    case ValueKind::Enum:
      return "enum";
    case ValueKind::Array:
      return "array";
    case ValueKind::ObjectRef:
      return "Ref<GameObject>";
    case ValueKind::ComponentRef:
      return "Ref<Component>";
    case ValueKind::Asset:
      return "Asset";
    case ValueKind::Prefab:
      return "PrefabRef";
    case ValueKind::Binding:
      return "Binding";
  }
  return "value";
}

const EnumType::Entry* EnumType::find(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

// If two names share a value, the earlier entry is returned, so turning a value into a name gives
// the first one listed.
const EnumType::Entry* EnumType::find(int64_t value) const {
  for (const auto& e : entries_)
    if (e.value == value) return &e;
  return nullptr;
}

std::string RefType::name() const {
  return "Ref<" + detail::readableTypeName(target_) + ">";
}

std::string AssetType::name() const {
  return "Asset<" + detail::readableTypeName(asset_) + ">";
}

namespace detail {

// The demangled buffer comes from malloc and must be freed here; on failure it is null, which free
// accepts, and the raw type name is used instead.
std::string readableTypeName(std::type_index t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string full = (status == 0 && d) ? d : t.name();
  std::free(d);
  // Messages read better with "HandType" than "game::(anonymous namespace)::HandType".
  int depth = 0;
  // Start of the last part of the name outside any brackets. "game::Box<eng::Vec3>" sets it to 6
  // and gives "Box<eng::Vec3>": the second "::" is at depth 1 and does not count.
  size_t cut = 0;
  for (size_t i = 0; i + 1 < full.size(); ++i) {
    char ch = full[i];
    if (ch == '<' || ch == '(') ++depth;
    if (ch == '>' || ch == ')') --depth;
    if (depth == 0 && ch == ':' && full[i + 1] == ':') cut = i + 2;
  }
  return full.substr(cut);
}

}  // namespace detail

const FieldInfo* TypeInfo::field(std::string_view name) const {
  for (const auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

// Prefers the overload with the wanted signature, else returns the first of that name. A non-null
// result may therefore not fit, and the caller has to check takesString before calling it.
const MethodInfo* TypeInfo::method(std::string_view name, bool withString) const {
  const MethodInfo* any = nullptr;
  for (const auto& m : methods_)
    if (m.name == name) {
      if (m.takesString == withString) return &m;
      if (!any) any = &m;
    }
  return any;
}

bool TypeInfo::hasMethod(std::string_view name) const {
  for (const auto& m : methods_)
    if (m.name == name) return true;
  return false;
}

void TypeInfo::addField(FieldInfo f) {
  // Data keys of a component entry; a field of that name could never be set.
  if (f.name == "type" || f.name == "enabled" || f.name.empty() ||
      f.name.find('.') != std::string::npos) {
    logError("component type '{}': a field cannot be named '{}'", name_, f.name);
    return;
  }
  // Replacing in place keeps the field's position in the list, so a subclass that redefines a base
  // field does not change the order.
  for (auto& e : fields_)
    if (e.name == f.name) {
      e = std::move(f);
      return;
    }
  fields_.push_back(std::move(f));
}

// Name and signature together identify a method, so reset() and reset(string) stand side by side,
// and only a redefinition of the same form replaces one.
void TypeInfo::addMethod(MethodInfo m) {
  for (auto& e : methods_)
    if (e.name == m.name && e.takesString == m.takesString) {
      e = std::move(m);
      return;
    }
  methods_.push_back(std::move(m));
}

// The target may have been destroyed since the binding was set, so it is resolved on each call.
// False also comes back when the registry finds no fitting method. An argument that is present but
// empty still selects the string form.
bool Binding::invoke() const {
  GameObject* t = target.get();
  if (!t) {
    logError("binding '{}': its target object is gone", method);
    return false;
  }
  const ComponentRegistry& reg = t->engine().registry();
  return argument ? reg.callMethod(*t, method, *argument) : reg.callMethod(*t, method);
}

}  // namespace eng
