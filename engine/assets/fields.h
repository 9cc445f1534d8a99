#pragma once
// What a component class shows to scene and prefab data: its fields by name and the methods
// that buttons and animation events may call by name. Each registered class lists them:
//
//   static void describe(eng::Fields<Spring>& f) {
//     f.base<LevelPiece>();                        // the base class's fields and methods
//     f.field("force", &Spring::force);            // numbers, strings, vectors, colours...
//     f.field("kind", &Spring::kind, kKindNames);  // enums by name
//     f.field("target", &Spring::target);          // Ref<GameObject>, Ref<Collider>: paths
//     f.field("effect", &Spring::effect);          // PrefabRef, Asset<Material>: resource paths
//     f.field("onThrow", &Spring::onThrow);        // Binding, std::vector<Binding>
//     f.method("reset", &Spring::reset);           // void() or void(const std::string&)
//   }
//
// Value types: bool, int, int64_t, float, double, std::string, Vec2, Vec3, Vec4, Quat (Euler
// degrees in data), Color, LayerMask, enums (with a names table, or one found by ADL through
// `describeEnum(E)`), std::vector of any of these (not of bool), Ref<GameObject>, Ref<C> for a
// component class C, Asset<T>, PrefabRef, Binding. The data format is docs/content-format.md.
//
// This header only says how to reach a value; reading JSON lives in the .cpp files.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets/layers.h"
#include "engine/assets/refs.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace eng {

enum class ValueKind : uint8_t {
  Bool,
  Int,
  Int64,
  Float,
  Double,
  String,
  Vec2,
  Vec3,
  Vec4,
  Quat,
  Color,
  LayerMask,  // array of layer names
  Enum,
  Array,
  ObjectRef,     // Ref<GameObject>
  ComponentRef,  // Ref<C>
  Asset,
  Prefab,
  Binding,
};

// The type of one field's value, erased so data code can read and copy it without templates.
class ValueType {
 public:
  explicit ValueType(ValueKind kind) : kind_(kind) {}
  virtual ~ValueType() = default;
  ValueType(const ValueType&) = delete;
  ValueType& operator=(const ValueType&) = delete;

  ValueKind kind() const { return kind_; }
  // Plain assignment of one value onto another of the same type (shared assets stay shared).
  virtual void copy(void* dst, const void* src) const = 0;
  // For messages: "float", "Ref<Collider>", "HandType", "array of Vec3".
  virtual std::string name() const;

 private:
  ValueKind kind_;
};

template <class E>
struct EnumEntry {
  const char* name;
  E value;
};

class EnumType : public ValueType {
 public:
  struct Entry {
    std::string name;
    int64_t value;
  };
  EnumType(std::string typeName, std::vector<Entry> entries)
      : ValueType(ValueKind::Enum), typeName_(std::move(typeName)), entries_(std::move(entries)) {}
  std::string name() const override { return typeName_; }
  const std::vector<Entry>& entries() const { return entries_; }
  // Names are matched exactly (upper and lower case differ).
  const Entry* find(std::string_view name) const;
  const Entry* find(int64_t value) const;
  virtual int64_t get(const void* v) const = 0;
  virtual void set(void* v, int64_t value) const = 0;

 private:
  std::string typeName_;
  std::vector<Entry> entries_;
};

class ArrayType : public ValueType {
 public:
  explicit ArrayType(std::unique_ptr<ValueType> element)
      : ValueType(ValueKind::Array), element_(std::move(element)) {}
  const ValueType& element() const { return *element_; }
  std::string name() const override { return "array of " + element_->name(); }
  virtual size_t size(const void* v) const = 0;
  virtual void resize(void* v, size_t n) const = 0;
  virtual void* at(void* v, size_t i) const = 0;
  virtual const void* at(const void* v, size_t i) const = 0;

 private:
  std::unique_ptr<ValueType> element_;
};

// Ref<GameObject> (kind ObjectRef) or Ref<C> (kind ComponentRef).
class RefType : public ValueType {
 public:
  RefType(ValueKind kind, std::type_index target) : ValueType(kind), target_(target) {}
  std::type_index target() const { return target_; }
  std::string name() const override;
  // The live target, or null.
  virtual Object* get(const void* v) const = 0;
  // Points at `obj` itself (ObjectRef) or at its first component of the target class, base
  // classes included (ComponentRef). False, leaving the value empty, when there is none.
  virtual bool assignObject(void* v, GameObject* obj) const = 0;
  // Points at exactly this object or component; empty if it is not of the target class.
  virtual void assignExact(void* v, Object* target) const = 0;

 private:
  std::type_index target_;
};

class AssetType : public ValueType {
 public:
  explicit AssetType(std::type_index asset) : ValueType(ValueKind::Asset), asset_(asset) {}
  std::type_index asset() const { return asset_; }
  std::string name() const override;
  virtual const std::string& path(const void* v) const = 0;
  // `value` comes from the loader registered for asset(); it may be null.
  virtual void set(void* v, std::string path, std::shared_ptr<void> value) const = 0;

 private:
  std::type_index asset_;
};

namespace detail {

template <class X>
class PlainType final : public ValueType {
 public:
  explicit PlainType(ValueKind k) : ValueType(k) {}
  void copy(void* dst, const void* src) const override {
    *static_cast<X*>(dst) = *static_cast<const X*>(src);
  }
};

template <class E>
class EnumTypeOf final : public EnumType {
 public:
  using EnumType::EnumType;
  void copy(void* dst, const void* src) const override {
    *static_cast<E*>(dst) = *static_cast<const E*>(src);
  }
  int64_t get(const void* v) const override {
    return static_cast<int64_t>(*static_cast<const E*>(v));
  }
  void set(void* v, int64_t value) const override { *static_cast<E*>(v) = static_cast<E>(value); }
};

template <class X>
class ArrayTypeOf final : public ArrayType {
 public:
  using ArrayType::ArrayType;
  void copy(void* dst, const void* src) const override {
    *static_cast<std::vector<X>*>(dst) = *static_cast<const std::vector<X>*>(src);
  }
  size_t size(const void* v) const override {
    return static_cast<const std::vector<X>*>(v)->size();
  }
  void resize(void* v, size_t n) const override { static_cast<std::vector<X>*>(v)->resize(n); }
  void* at(void* v, size_t i) const override { return &(*static_cast<std::vector<X>*>(v))[i]; }
  const void* at(const void* v, size_t i) const override {
    return &(*static_cast<const std::vector<X>*>(v))[i];
  }
};

template <class T>
class RefTypeOf final : public RefType {
 public:
  RefTypeOf()
      : RefType(std::is_same_v<T, GameObject> ? ValueKind::ObjectRef : ValueKind::ComponentRef,
                typeid(T)) {}
  void copy(void* dst, const void* src) const override {
    *static_cast<Ref<T>*>(dst) = *static_cast<const Ref<T>*>(src);
  }
  Object* get(const void* v) const override { return static_cast<const Ref<T>*>(v)->get(); }
  bool assignObject(void* v, GameObject* obj) const override {
    auto* ref = static_cast<Ref<T>*>(v);
    if constexpr (std::is_same_v<T, GameObject>) {
      ref->reset(obj);
    } else {
      ref->reset(obj ? obj->getComponent<T>() : nullptr);
    }
    return ref->get() != nullptr;
  }
  void assignExact(void* v, Object* target) const override {
    static_cast<Ref<T>*>(v)->reset(dynamic_cast<T*>(target));
  }
};

template <class T>
class AssetTypeOf final : public AssetType {
 public:
  AssetTypeOf() : AssetType(typeid(T)) {}
  void copy(void* dst, const void* src) const override {
    *static_cast<Asset<T>*>(dst) = *static_cast<const Asset<T>*>(src);
  }
  const std::string& path(const void* v) const override {
    return static_cast<const Asset<T>*>(v)->path;
  }
  void set(void* v, std::string path, std::shared_ptr<void> value) const override {
    auto* a = static_cast<Asset<T>*>(v);
    a->path = std::move(path);
    a->value = std::static_pointer_cast<T>(std::move(value));
  }
};

template <class>
inline constexpr bool kAlwaysFalse = false;

template <class E>
concept EnumWithAdlNames = std::is_enum_v<E> && requires(E e) {
  { describeEnum(e) } -> std::convertible_to<std::span<const EnumEntry<E>>>;
};

// The unqualified C++ name ("HandType") for messages.
std::string readableTypeName(std::type_index t);

template <class E>
std::unique_ptr<ValueType> makeEnumType(std::span<const EnumEntry<E>> names) {
  std::vector<EnumType::Entry> entries;
  entries.reserve(names.size());
  for (const auto& n : names) entries.push_back({n.name, static_cast<int64_t>(n.value)});
  return std::make_unique<EnumTypeOf<E>>(readableTypeName(typeid(E)), std::move(entries));
}

template <class>
struct IsVector : std::false_type {};
template <class X>
struct IsVector<std::vector<X>> : std::true_type {
  using Element = X;
};
template <class>
struct IsRef : std::false_type {};
template <class X>
struct IsRef<Ref<X>> : std::true_type {
  using Target = X;
};
template <class>
struct IsAsset : std::false_type {};
template <class X>
struct IsAsset<Asset<X>> : std::true_type {
  using Target = X;
};

// The ValueType of a C++ value type; enums need their names from describeEnum (ADL).
template <class X>
std::unique_ptr<ValueType> makeValueType() {
  if constexpr (std::is_same_v<X, bool>) {
    return std::make_unique<PlainType<X>>(ValueKind::Bool);
  } else if constexpr (std::is_same_v<X, int>) {
    return std::make_unique<PlainType<X>>(ValueKind::Int);
  } else if constexpr (std::is_same_v<X, int64_t>) {
    return std::make_unique<PlainType<X>>(ValueKind::Int64);
  } else if constexpr (std::is_same_v<X, float>) {
    return std::make_unique<PlainType<X>>(ValueKind::Float);
  } else if constexpr (std::is_same_v<X, double>) {
    return std::make_unique<PlainType<X>>(ValueKind::Double);
  } else if constexpr (std::is_same_v<X, std::string>) {
    return std::make_unique<PlainType<X>>(ValueKind::String);
  } else if constexpr (std::is_same_v<X, Vec2>) {
    return std::make_unique<PlainType<X>>(ValueKind::Vec2);
  } else if constexpr (std::is_same_v<X, Vec3>) {
    return std::make_unique<PlainType<X>>(ValueKind::Vec3);
  } else if constexpr (std::is_same_v<X, Vec4>) {
    return std::make_unique<PlainType<X>>(ValueKind::Vec4);
  } else if constexpr (std::is_same_v<X, Quat>) {
    return std::make_unique<PlainType<X>>(ValueKind::Quat);
  } else if constexpr (std::is_same_v<X, Color>) {
    return std::make_unique<PlainType<X>>(ValueKind::Color);
  } else if constexpr (std::is_same_v<X, LayerMask>) {
    return std::make_unique<PlainType<X>>(ValueKind::LayerMask);
  } else if constexpr (std::is_same_v<X, PrefabRef>) {
    return std::make_unique<PlainType<X>>(ValueKind::Prefab);
  } else if constexpr (std::is_same_v<X, Binding>) {
    return std::make_unique<PlainType<X>>(ValueKind::Binding);
  } else if constexpr (EnumWithAdlNames<X>) {
    return makeEnumType<X>(describeEnum(X{}));
  } else if constexpr (std::is_enum_v<X>) {
    static_assert(kAlwaysFalse<X>,
                  "enum field: pass a names table to f.field, or declare describeEnum(E)");
    return nullptr;
  } else if constexpr (IsVector<X>::value) {
    using E = typename IsVector<X>::Element;
    static_assert(!std::is_same_v<E, bool>, "std::vector<bool> fields are not supported");
    return std::make_unique<ArrayTypeOf<E>>(makeValueType<E>());
  } else if constexpr (IsRef<X>::value) {
    using T = typename IsRef<X>::Target;
    static_assert(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>,
                  "Ref fields point at a GameObject or a component class");
    return std::make_unique<RefTypeOf<T>>();
  } else if constexpr (IsAsset<X>::value) {
    return std::make_unique<AssetTypeOf<typename IsAsset<X>::Target>>();
  } else {
    static_assert(kAlwaysFalse<X>, "unsupported field type");
    return nullptr;
  }
}

}  // namespace detail

struct FieldInfo {
  std::string name;
  std::shared_ptr<const ValueType> type;
  // The member inside a component of the described class (or a subclass of it).
  std::function<void*(Component&)> access;
};

struct MethodInfo {
  std::string name;
  bool takesString = false;
  // `arg` is ignored by methods that take nothing.
  std::function<void(Component&, const std::string& arg)> call;
};

template <class T>
class Fields;

// A registered component class: its name, how to make one, its fields and methods (its base
// classes' included, as describe listed them).
class TypeInfo {
 public:
  TypeInfo(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> make,
           std::function<bool(const Component&)> isInstance)
      : name_(std::move(name)),
        type_(type),
        make_(std::move(make)),
        isInstance_(std::move(isInstance)) {}

  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const FieldInfo* field(std::string_view name) const;
  const std::vector<MethodInfo>& methods() const { return methods_; }
  // The method of that name; with two (one taking a string), the one that matches.
  const MethodInfo* method(std::string_view name, bool withString) const;
  bool hasMethod(std::string_view name) const;
  // Null for a type registered with addAbstract.
  std::unique_ptr<Component> create() const { return make_ ? make_() : nullptr; }
  bool abstract() const { return !make_; }
  // The component is of this class or of a subclass.
  bool isInstance(const Component& c) const { return isInstance_(c); }

 private:
  template <class>
  friend class Fields;
  // A later field or method of the same name (a subclass redefining it) replaces the earlier.
  void addField(FieldInfo f);
  void addMethod(MethodInfo m);

  std::string name_;
  std::type_index type_;
  std::function<std::unique_ptr<Component>()> make_;
  std::function<bool(const Component&)> isInstance_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
};

template <class T>
class Fields {
 public:
  explicit Fields(TypeInfo& info) : info_(info) {}

  template <class M, class C>
  Fields& field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "member of another class");
    add(std::move(name), detail::makeValueType<M>(), member);
    return *this;
  }
  template <class E, class C>
  requires std::is_enum_v<E> Fields& field(
      std::string name, E C::*member, std::type_identity_t<std::span<const EnumEntry<E>>> names) {
    static_assert(std::is_base_of_v<C, T>, "member of another class");
    add(std::move(name), detail::makeEnumType<E>(names), member);
    return *this;
  }
  template <class E, class C>
  requires std::is_enum_v<E> Fields& field(
      std::string name, std::vector<E> C::*member,
      std::type_identity_t<std::span<const EnumEntry<E>>> names) {
    static_assert(std::is_base_of_v<C, T>, "member of another class");
    add(std::move(name), std::make_unique<detail::ArrayTypeOf<E>>(detail::makeEnumType<E>(names)),
        member);
    return *this;
  }

  // Lists B's fields and methods here; B::describe takes Fields<B>&.
  template <class B>
  Fields& base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "not a base class");
    Fields<B> f(info_);
    B::describe(f);
    return *this;
  }

  template <class R, class C>
  Fields& method(std::string name, R (C::*fn)()) {
    return addMethod(std::move(name), false,
                     [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class R, class C>
  Fields& method(std::string name, R (C::*fn)() const) {
    return addMethod(std::move(name), false,
                     [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class R, class C>
  Fields& method(std::string name, R (C::*fn)(const std::string&)) {
    return addMethod(std::move(name), true,
                     [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); });
  }
  template <class R, class C>
  Fields& method(std::string name, R (C::*fn)(std::string)) {
    return addMethod(std::move(name), true,
                     [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); });
  }

 private:
  template <class M, class C>
  void add(std::string name, std::unique_ptr<ValueType> type, M C::*member) {
    info_.addField({std::move(name), std::shared_ptr<const ValueType>(std::move(type)),
                    [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); }});
  }
  template <class F>
  Fields& addMethod(std::string name, bool takesString, F&& call) {
    static_assert(std::is_base_of_v<Component, T>);
    info_.addMethod({std::move(name), takesString, std::forward<F>(call)});
    return *this;
  }

  TypeInfo& info_;
};

// Enum names for code that parses or prints them the way data does.
template <class E>
const char* enumName(std::span<const EnumEntry<E>> names, E value) {
  for (const auto& n : names)
    if (n.value == value) return n.name;
  return nullptr;
}
template <class E>
bool enumFromName(std::span<const EnumEntry<E>> names, std::string_view name, E& out) {
  for (const auto& n : names)
    if (name == n.name) {
      out = n.value;
      return true;
    }
  return false;
}

}  // namespace eng
