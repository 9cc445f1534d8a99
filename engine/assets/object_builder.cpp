/*
 * Turns scene and prefab JSON into live objects, components and field values. Each file gets a
 * FileContext: objects are created depth first while references met on the way are queued, and
 * resolveAll looks them up once the file's objects exist. A nested prefab runs the same cycle in
 * its own context, so its references are settled before the outer file renames or overrides
 * anything in it. A bad value is reported with file, object and field, and building goes on with
 * the rest. The entry points do not open an engine build themselves.
 */
#include "engine/assets/object_builder.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <climits>

#include "engine/assets/component_registry.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/platform/guarded_read.h"

namespace eng::assets_detail {

using json = nlohmann::ordered_json;

namespace {

std::string shortDump(const json& j) {
  return boundedDump(j, 117);
}

// Keeps empty pieces: "a//b" gives "a", "", "b", and an empty path gives one empty piece. The
// result therefore has a first element, which resolve relies on, and resolve can report the empty
// names.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t end = path.find('/', start);
    out.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The array length must match exactly. Numbers are compared as doubles before the cast, since
// converting a value beyond the float range is undefined. On failure out may be partly written, so
// callers use it only after true.
bool readFloats(const json& j, size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    double d = j[i].get<double>();
    if (d > FLT_MAX || d < -FLT_MAX) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

std::string enumChoices(const EnumType& t) {
  std::string s;
  for (const auto& e : t.entries()) s += (s.empty() ? "" : ", ") + e.name;
  return s;
}

}  // namespace

// One file's objects and the references written in it, resolved when the file is complete.
struct FileContext {
  // One reference waiting for its target. It stores the component, field and element indices
  // instead of an address, so resolveAll can walk to the value again and skip it if an array on
  // the way has become too short.
  struct Pending {
    Component* component;
    const FieldInfo* field;
    // For element 1 of the list inside element 0 this is {0, 1}; a field that is not an array
    // leaves it empty.
    std::vector<size_t> index;  // element indices into nested arrays
    std::string path;
    std::string label;  // "Type.field[2]"
    std::string value;  // the data as written, for messages
    // The object that relative paths such as "../Door" start from, and the one named in messages.
    GameObject* holder;
    bool binding;
  };
  // The file name as messages show it; for a nested prefab it also tells which instance in which
  // outer file is being built.
  std::string where;
  bool prefab = false;
  // Set by buildObject to the first object made in a prefab context, and null in a scene. Path
  // lookup and labels treat it as the top, even when the instance hangs under an object of another
  // file.
  GameObject* prefabRoot = nullptr;
  // Filled for scenes only, since a prefab has a single root.
  std::vector<GameObject*> roots;
  std::vector<Pending> pending;
};

struct ObjectBuilder::Impl {
  Engine& engine;
  ComponentRegistry& registry;
  Resources& resources;
  // buildPrefabInto pushes a file before building and pops it afterwards. If A holds B and B holds
  // A, the stack is A, B when A comes up again, and that inner instance is refused instead of
  // recursing without end.
  std::vector<std::string> prefabStack;  // files being built, to refuse a prefab inside itself

  explicit Impl(Engine& e) : engine(e), registry(e.registry()), resources(e.resources()) {}

  // Where a value was written: for messages and for references.
  struct Site {
    FileContext& ctx;
    Component* component;
    const FieldInfo* field;
    GameObject* holder;
  };

  void error(const FileContext& ctx, const std::string& object, const std::string& field,
             const std::string& value, const std::string& reason) {
    engine.reportContentError("content error: " + ctx.where + ": object '" + object + "': field '" +
                              field + "': value " + value + ": " + reason);
  }

  // The object's path in the file, for messages.
  std::string label(const FileContext& ctx, const GameObject* o) const {
    if (!o) return "";
    std::string s = o->name();
    const GameObject* cur = o;
    // In a prefab the climb ends at its root, so the parents it was placed under do not show. In a
    // scene prefabRoot is null and the climb ends at the object without a parent.
    while (cur != ctx.prefabRoot && cur->transform().parent()) {
      cur = &cur->transform().parent()->gameObject();
      s = cur->name() + "/" + s;
    }
    return s;
  }

  // --- Objects ---

  GameObject* buildEntry(const json& j, GameObject* parent, FileContext& ctx,
                         const std::string& where, const std::string& slot) {
    if (!j.is_object()) {
      error(ctx, where, slot, shortDump(j), "expected an object");
      return nullptr;
    }
    // The mere presence of a "prefab" key decides; whether its value is usable is checked by
    // buildInstance.
    if (j.contains("prefab")) return buildInstance(j, parent, ctx, where, slot);
    return buildObject(j, parent, ctx, where, slot);
  }

  GameObject* buildObject(const json& j, GameObject* parent, FileContext& ctx,
                          const std::string& where, const std::string& slot) {
    // The name is needed before the object exists. One that is not a string is reported and the
    // object is still made, with an empty name.
    std::string name;
    if (auto it = j.find("name"); it != j.end()) {
      if (it->is_string())
        name = it->get<std::string>();
      else
        error(ctx, where, slot + ".name", shortDump(*it), "expected a string");
    }
    GameObject* obj = engine.createObject(name, parent);
    // This must come before the keys are applied, because labels and nested children already
    // depend on the root.
    if (ctx.prefab && !ctx.prefabRoot) ctx.prefabRoot = obj;
    applyObjectKeys(obj, j, ctx, /*instanceTop=*/false, /*override=*/false);
    return obj;
  }

  // Keys of an object description, of a prefab instance's top level, or of an override body.
  void applyObjectKeys(GameObject* obj, const json& j, FileContext& ctx, bool instanceTop,
                       bool override) {
    const std::string where = label(ctx, obj);
    const json* components = nullptr;
    const json* children = nullptr;
    for (const auto& [key, v] : j.items()) {
      if (key == "name") {
        if (!override) continue;  // read when the object or instance was made
        if (v.is_string())
          obj->setName(v.get<std::string>());
        else
          error(ctx, where, key, shortDump(v), "expected a string");
      } else if (key == "tag") {
        if (v.is_string())
          obj->setTag(v.get<std::string>());
        else
          error(ctx, where, key, shortDump(v), "expected a string");
      } else if (key == "layer") {
        // A value that is not a string and a name no layer has both give -1; the message tells
        // them apart.
        int layer = v.is_string() ? resources.layers().index(v.get<std::string>()) : -1;
        if (layer >= 0)
          obj->setLayer(layer);
        else
          error(ctx, where, key, shortDump(v),
                v.is_string() ? "no layer has that name" : "expected a layer name");
      } else if (key == "active") {
        if (v.is_boolean())
          obj->setActive(v.get<bool>());
        else
          error(ctx, where, key, shortDump(v), "expected true or false");
      } else if (key == "position" || key == "scale" || key == "rotation") {
        float f[3];
        if (!readFloats(v, 3, f)) {
          error(ctx, where, key, shortDump(v),
                key == "rotation" ? "expected [x, y, z] Euler degrees" : "expected [x, y, z]");
          continue;
        }
        Vec3 vec{f[0], f[1], f[2]};
        if (key == "position")
          obj->transform().setLocalPosition(vec);
        else if (key == "scale")
          obj->transform().setLocalScale(vec);
        else
          obj->transform().setLocalEulerAngles(vec);
      } else if (key == "components" && !instanceTop) {
        // Only remembered here and built after the loop, so the order of keys in the data does not
        // decide the order of construction.
        components = &v;
      } else if (key == "children" && !instanceTop) {
        children = &v;
      } else if (override && key.find('.') != std::string::npos) {
        applyComponentOverride(obj, key, v, ctx);
      } else if (instanceTop && (key == "prefab" || key == "overrides")) {
        continue;  // handled by buildInstance
      } else {
        error(ctx, where, key, shortDump(v),
              override ? "not an object key or Type.field" : "unknown key");
      }
    }
    // Components before children, so a child's "./.." reference finds them in any order.
    if (components) {
      if (!components->is_array()) {
        error(ctx, where, "components", shortDump(*components), "expected an array");
      } else {
        for (size_t i = 0; i < components->size(); ++i)
          buildComponent(obj, (*components)[i], ctx, i);
      }
    }
    if (children) {
      if (!children->is_array()) {
        error(ctx, where, "children", shortDump(*children), "expected an array");
      } else {
        for (size_t i = 0; i < children->size(); ++i)
          buildEntry((*children)[i], obj, ctx, where, "children[" + std::to_string(i) + "]");
      }
    }
  }

  // The order of steps matters: the prefab is built with its own references resolved, then the
  // instance's name and top-level keys replace those of the root, and overrides come last. A
  // failure before the root exists drops the whole instance, while a bad key or override costs
  // only itself.
  GameObject* buildInstance(const json& j, GameObject* parent, FileContext& outer,
                            const std::string& where, const std::string& slot) {
    const json& p = j["prefab"];
    // A name of the wrong type counts as empty for the label here and is reported later, once the
    // root exists to be named in the message.
    std::string instName =
        j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string();
    std::string instLabel = where.empty() ? instName : where + "/" + instName;
    if (!p.is_string() || p.get<std::string>().empty()) {
      error(outer, instLabel, slot + ".prefab", shortDump(p), "expected a prefab path");
      return nullptr;
    }
    std::string why;
    std::shared_ptr<const Prefab> prefab = resources.loadPrefab(p.get<std::string>(), &why);
    if (!prefab) {
      error(outer, instLabel, "prefab", shortDump(p), why);
      return nullptr;
    }
    // Compared by the loaded prefab's file, not by the path as written in the data.
    for (const std::string& f : prefabStack)
      if (f == prefab->file()) {
        error(outer, instLabel, "prefab", shortDump(p), "a prefab cannot contain itself");
        return nullptr;
      }
    FileContext pctx;
    pctx.prefab = true;
    pctx.where = prefab->file() + " (instance '" + instLabel + "' in " + outer.where + ")";
    GameObject* root = buildPrefabInto(*prefab, parent, pctx);
    if (!root) return nullptr;
    // Without a name key the root keeps the name the prefab gave it.
    if (auto n = j.find("name"); n != j.end()) {
      if (n->is_string())
        root->setName(instName);
      else
        error(outer, label(outer, root), "name", shortDump(*n), "expected a string");
    }

    applyObjectKeys(root, j, outer, /*instanceTop=*/true, /*override=*/false);
    if (auto it = j.find("overrides"); it != j.end()) {
      if (!it->is_object()) {
        error(outer, label(outer, root), "overrides", shortDump(*it), "expected {path: {changes}}");
      } else {
        for (const auto& [path, body] : it->items()) {
          std::string reason;
          // Override paths are looked up from the prefab's root in its own context. An empty path
          // means the root and is caught here, since resolve would refuse it as an empty name.
          // Names are read as they are now: after an override renames "Arm" to "Leg", a later one
          // must say "Leg/Hand".
          GameObject* target =
              (path.empty() || path == ".") ? root : resolve(pctx, path, root, reason);
          if (!target) {
            error(outer, label(outer, root), "overrides", "\"" + path + "\"", reason);
            continue;
          }
          if (!body.is_object()) {
            error(outer, label(outer, target), "overrides", shortDump(body),
                  "expected an object of changes");
            continue;
          }
          // The outer context goes in here, so references written in an override are resolved with
          // the outer file's roots, after that file is complete, and errors name the outer file.
          applyObjectKeys(target, body, outer, /*instanceTop=*/false, /*override=*/true);
        }
      }
    }
    return root;
  }

  // The root goes straight to buildObject, so a "prefab" key on it is an unknown key, not a nested
  // instance. References are resolved while the file is still on the stack, and before the caller
  // can rename anything.
  GameObject* buildPrefabInto(const Prefab& prefab, GameObject* parent, FileContext& pctx) {
    prefabStack.push_back(prefab.file());
    GameObject* root = buildObject(prefab.root(), parent, pctx, "", "root");
    resolveAll(pctx);
    prefabStack.pop_back();
    return root;
  }

  // --- Components and fields ---

  void buildComponent(GameObject* obj, const json& j, FileContext& ctx, size_t i) {
    const std::string where = label(ctx, obj);
    const std::string slot = "components[" + std::to_string(i) + "]";
    if (!j.is_object()) {
      error(ctx, where, slot, shortDump(j), "expected {\"type\": name, fields...}");
      return;
    }
    // The type is settled before anything is created, so a wrong or abstract one adds no
    // component. After creation a bad field is reported and the component stays with its other
    // fields.
    auto ti = j.find("type");
    if (ti == j.end() || !ti->is_string()) {
      error(ctx, where, slot + ".type", ti == j.end() ? "(none)" : shortDump(*ti),
            "expected a component type name");
      return;
    }
    const TypeInfo* type = registry.find(ti->get<std::string>());
    if (!type) {
      error(ctx, where, "type", shortDump(*ti), "unknown component type");
      return;
    }
    if (type->abstract()) {
      error(ctx, where, "type", shortDump(*ti), "an abstract type; name a concrete one");
      return;
    }
    Component* c = registry.create(*type, *obj);
    for (const auto& [key, v] : j.items()) {
      if (key == "type") continue;
      // The enabled flag is set through the component itself and is not looked up among the type's
      // fields.
      if (key == "enabled") {
        setEnabled(c, *type, v, ctx, obj);
        continue;
      }
      setField(c, *type, key, v, ctx, obj);
    }
  }

  void setEnabled(Component* c, const TypeInfo& type, const json& v, FileContext& ctx,
                  GameObject* obj) {
    if (v.is_boolean())
      c->setEnabled(v.get<bool>());
    else
      error(ctx, label(ctx, obj), type.name() + ".enabled", shortDump(v), "expected true or false");
  }

  void applyComponentOverride(GameObject* obj, const std::string& key, const json& v,
                              FileContext& ctx) {
    // Splits at the first dot: in "Mover.speed" the dot is at 5, giving "Mover" and "speed".
    size_t dot = key.find('.');
    std::string typeName = key.substr(0, dot);
    std::string fieldName = key.substr(dot + 1);
    const TypeInfo* type = registry.find(typeName);
    if (!type) {
      error(ctx, label(ctx, obj), key, shortDump(v), "unknown component type '" + typeName + "'");
      return;
    }
    Component* target = nullptr;
    // Takes the first live component that is an instance of the named type, so a second one of the
    // same type on the object cannot be reached by an override.
    for (const auto& c : obj->components())
      if (c->alive() && type->isInstance(*c)) {
        target = c.get();
        break;
      }
    if (!target) {
      error(ctx, label(ctx, obj), key, shortDump(v), "the object has no " + typeName);
      return;
    }
    if (fieldName == "enabled")
      setEnabled(target, *type, v, ctx, obj);
    else
      setField(target, *type, fieldName, v, ctx, obj);
  }

  void setField(Component* c, const TypeInfo& type, const std::string& name, const json& v,
                FileContext& ctx, GameObject* holder) {
    const FieldInfo* f = type.field(name);
    std::string fieldLabel = type.name() + "." + name;
    if (!f) {
      error(ctx, label(ctx, holder), fieldLabel, shortDump(v), "unknown field");
      return;
    }
    // A later value of the same field replaces references still waiting from an earlier one.
    std::erase_if(ctx.pending,
                  [&](const FileContext::Pending& p) { return p.component == c && p.field == f; });
    Site site{ctx, c, f, holder};
    std::vector<size_t> index;
    readValue(*f->type, f->access(*c), v, site, fieldLabel, index);
  }

  // Writes one value of the given type at ptr and calls itself for array elements. Simple kinds
  // check before they write, so bad data leaves the old value; references, prefabs and bindings
  // are cleared first, so bad data leaves them empty. index is the way from the field to ptr and
  // is copied into a waiting reference.
  void readValue(const ValueType& type, void* ptr, const json& v, Site& site,
                 const std::string& fieldLabel, std::vector<size_t>& index) {
    auto bad = [&](const std::string& reason) {
      error(site.ctx, label(site.ctx, site.holder), fieldLabel, shortDump(v), reason);
    };
    switch (type.kind()) {
      case ValueKind::Bool:
        if (!v.is_boolean()) return bad("expected true or false");
        *static_cast<bool*>(ptr) = v.get<bool>();
        return;
      case ValueKind::Int:
      case ValueKind::Int64: {
        if (!v.is_number_integer()) return bad("expected an integer");
        bool is64 = type.kind() == ValueKind::Int64;
        // This must precede the signed read, where 18446744073709551615 would turn into -1 and
        // pass.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
          return bad("out of range");
        int64_t x = v.get<int64_t>();
        // 2147483648 fits 64 bits but is one above INT_MAX, so an int field refuses it. A number
        // written as 3.0 is not an integer in JSON terms and was refused above.
        if (!is64 && (x < INT_MIN || x > INT_MAX)) return bad("out of range for an int");
        if (is64)
          *static_cast<int64_t*>(ptr) = x;
        else
          *static_cast<int*>(ptr) = static_cast<int>(x);
        return;
      }
      case ValueKind::Float: {
        if (!v.is_number()) return bad("expected a number");
        double d = v.get<double>();
        // The same guard as in readFloats: out of range is an error, not infinity.
        if (d > FLT_MAX || d < -FLT_MAX) return bad("out of range for a float");
        *static_cast<float*>(ptr) = static_cast<float>(d);
        return;
      }
      case ValueKind::Double:
        if (!v.is_number()) return bad("expected a number");
        *static_cast<double*>(ptr) = v.get<double>();
        return;
      case ValueKind::String:
        if (!v.is_string()) return bad("expected a string");
        *static_cast<std::string*>(ptr) = v.get<std::string>();
        return;
      case ValueKind::Vec2: {
        float f[2];
        if (!readFloats(v, 2, f)) return bad("expected [x, y]");
        *static_cast<Vec2*>(ptr) = {f[0], f[1]};
        return;
      }
      case ValueKind::Vec3: {
        float f[3];
        if (!readFloats(v, 3, f)) return bad("expected [x, y, z]");
        *static_cast<Vec3*>(ptr) = {f[0], f[1], f[2]};
        return;
      }
      case ValueKind::Vec4: {
        float f[4];
        if (!readFloats(v, 4, f)) return bad("expected [x, y, z, w]");
        *static_cast<Vec4*>(ptr) = {f[0], f[1], f[2], f[3]};
        return;
      }
      // Data gives rotations as three angles; four raw quaternion components are refused by the
      // length check.
      case ValueKind::Quat: {
        float f[3];
        if (!readFloats(v, 3, f)) return bad("expected [x, y, z] Euler degrees");
        *static_cast<Quat*>(ptr) = Quat::euler(f[0], f[1], f[2]);
        return;
      }
      case ValueKind::Color: {
        Color c;
        // Alpha starts at 1, so [r, g, b] gives an opaque colour. The length check in readFloats
        // comes first, so trying three before four leaves a four-element array unread until the
        // second call.
        float f[4] = {0, 0, 0, 1};
        if (v.is_string()) {
          if (!Color::parseHex(v.get<std::string>().c_str(), c))
            return bad("expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        } else if (readFloats(v, 3, f) || readFloats(v, 4, f)) {
          c = {f[0], f[1], f[2], f[3]};
        } else {
          return bad("expected [r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\"");
        }
        *static_cast<Color*>(ptr) = c;
        return;
      }
      case ValueKind::LayerMask: {
        if (!v.is_array()) return bad("expected an array of layer names");
        // Collected in a local and stored only when all names are known, so one bad name leaves
        // the whole field as it was. An empty array gives an empty mask.
        LayerMask mask;
        for (const json& n : v) {
          int layer = n.is_string() ? resources.layers().index(n.get<std::string>()) : -1;
          if (layer < 0)
            return bad(n.is_string() ? "no layer is named " + boundedDump(n)
                                     : "expected layer names");
          mask.bits |= 1u << layer;
        }
        *static_cast<LayerMask*>(ptr) = mask;
        return;
      }
      case ValueKind::Enum: {
        const auto& et = static_cast<const EnumType&>(type);
        if (!v.is_string())
          return bad("expected a " + et.name() + " name (" + enumChoices(et) + ")");
        const EnumType::Entry* e = et.find(v.get<std::string>());
        if (!e) return bad("unknown " + et.name() + " name; expected one of " + enumChoices(et));
        et.set(ptr, e->value);
        return;
      }
      case ValueKind::Array: {
        const auto& at = static_cast<const ArrayType&>(type);
        if (!v.is_array()) return bad("expected an array");
        // The size is set before element addresses are taken, as growing may move the storage. A
        // bad element is reported and the others are still read.
        at.resize(ptr, v.size());
        for (size_t i = 0; i < v.size(); ++i) {
          // For [["A", "B"]] in a reference field, "B" is read with index {0, 1} and the label
          // "Type.field[0][1]". The pop restores the way for the next element.
          index.push_back(i);
          readValue(at.element(), at.at(ptr, i), v[i], site,
                    fieldLabel + "[" + std::to_string(i) + "]", index);
          index.pop_back();
        }
        return;
      }
      case ValueKind::ObjectRef:
      case ValueKind::ComponentRef: {
        const auto& rt = static_cast<const RefType&>(type);
        // Null and an empty string mean no target and are no error. Other paths must wait, because
        // the object may stand later in the file.
        rt.assignExact(ptr, nullptr);
        if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return;
        if (!v.is_string()) return bad("expected an object path");
        site.ctx.pending.push_back({site.component, site.field, index, v.get<std::string>(),
                                    fieldLabel, shortDump(v), site.holder, false});
        return;
      }
      case ValueKind::Asset: {
        const auto& at = static_cast<const AssetType&>(type);
        if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
          at.set(ptr, "", nullptr);
          return;
        }
        if (!v.is_string()) return bad("expected a resource path");
        std::string why;
        std::shared_ptr<void> value = resources.loadErased(at.asset(), v.get<std::string>(), &why);
        // The path is stored even when loading failed, so the field still tells which resource was
        // asked for while its value is null.
        at.set(ptr, v.get<std::string>(), value);
        if (!value) bad(why);
        return;
      }
      case ValueKind::Prefab: {
        auto* ref = static_cast<PrefabRef*>(ptr);
        *ref = PrefabRef{};
        if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return;
        if (!v.is_string()) return bad("expected a prefab path");
        // Only loads the prefab and builds nothing, so prefabStack plays no part: a prefab may
        // hold a reference to itself in a field. The path is kept if loading fails.
        ref->path = v.get<std::string>();
        std::string why;
        ref->prefab = resources.loadPrefab(ref->path, &why);
        if (!ref->prefab) bad(why);
        return;
      }
      case ValueKind::Binding: {
        auto* b = static_cast<Binding*>(ptr);
        *b = Binding{};
        static const char* kShape = "expected {\"target\": path, \"method\": name, \"arg\": text}";
        if (!v.is_object()) return bad(kShape);
        // The whole shape is checked before anything is stored, so a binding with one bad key
        // stays empty.
        for (const auto& [k, x] : v.items())
          if (k != "target" && k != "method" && k != "arg")
            return bad("unknown key '" + k + "'; " + kShape);
        auto m = v.find("method");
        auto t = v.find("target");
        auto a = v.find("arg");
        if (m == v.end() || !m->is_string() || m->get<std::string>().empty())
          return bad("a binding needs a method name");
        if (t == v.end() || !t->is_string() || t->get<std::string>().empty())
          return bad("a binding needs a target path");
        if (a != v.end() && !a->is_string()) return bad("the argument must be a string");
        b->method = m->get<std::string>();
        // An empty string still counts as an argument: has_value is then true, and resolveAll
        // expects a method that takes a string.
        if (a != v.end()) b->argument = a->get<std::string>();
        site.ctx.pending.push_back({site.component, site.field, index, t->get<std::string>(),
                                    fieldLabel, shortDump(v), site.holder, true});
        return;
      }
    }
  }

  // --- References ---

  // The object a path names in a file. Null with `reason` set when it names none, or more
  // than one.
  GameObject* resolve(const FileContext& ctx, const std::string& path, GameObject* holder,
                      std::string& reason) {
    // The only path that may begin with '/'. "/Door" splits into an empty piece and "Door" and
    // fails as an empty name.
    if (path == "/") {
      if (ctx.prefab) return ctx.prefabRoot;
      reason = "'/' names a prefab's root; this is a scene";
      return nullptr;
    }
    std::vector<std::string> segs = splitPath(path);
    bool relative = segs.front() == "." || segs.front() == "..";
    // In a scene the file root is the list of root objects (cur == null); in a prefab it is
    // the prefab's root object.
    GameObject* cur = relative ? holder : (ctx.prefab ? ctx.prefabRoot : nullptr);
    std::string walked;
    for (size_t i = 0; i < segs.size(); ++i) {
      const std::string& seg = segs[i];
      if (seg == ".") continue;
      if (seg.empty()) {
        reason = "empty name in the path";
        return nullptr;
      }
      walked += (walked.empty() ? "" : "/") + seg;
      if (seg == "..") {
        // Going up from a scene root leads to the list of roots, so "../Lamp" on one root finds
        // the root named Lamp beside it. One more ".." from there, or one at a prefab's root,
        // leaves the file and is refused.
        bool atFileRoot =
            cur == nullptr || cur == ctx.prefabRoot || (!ctx.prefab && !cur->transform().parent());
        if (cur == nullptr || (ctx.prefab && cur == ctx.prefabRoot)) {
          reason = "'" + walked + "' leaves the file";
          return nullptr;
        }
        cur = atFileRoot ? nullptr : &cur->transform().parent()->gameObject();
        continue;
      }
      GameObject* found = nullptr;
      // Counts the matches instead of stopping at the first, so two siblings with one name give an
      // error and not a silent choice. Destroyed objects do not count.
      int count = 0;
      auto consider = [&](GameObject* o) {
        if (o->alive() && o->name() == seg) {
          if (!found) found = o;
          ++count;
        }
      };
      if (cur == nullptr) {
        for (GameObject* r : ctx.roots) consider(r);
      } else {
        for (Transform* t : cur->transform().children()) consider(&t->gameObject());
      }
      if (count == 0) {
        reason = "no object at '" + walked + "'";
        return nullptr;
      }
      if (count > 1) {
        reason = "ambiguous: " + std::to_string(count) + " objects at '" + walked + "'";
        return nullptr;
      }
      cur = found;
    }
    // Reached when a scene path ends on the list of roots, for example ".." on a root object.
    if (!cur) reason = "the path names no object";
    return cur;
  }

  // Must run after the file's objects and components exist, and for a scene after roots is filled.
  // Each entry stands alone: one that fails is reported and the next is tried.
  void resolveAll(FileContext& ctx) {
    std::vector<FileContext::Pending> pending;
    pending.swap(ctx.pending);
    for (const auto& p : pending) {
      void* ptr = p.field->access(*p.component);
      const ValueType* type = p.field->type.get();
      // Follows the indices down from the field: {0, 1} goes to element 0, then to element 1
      // within it, with type moving along. At the end type describes the value at ptr, which the
      // casts below depend on.
      for (size_t i : p.index) {
        const auto* at = static_cast<const ArrayType*>(type);
        if (i >= at->size(ptr)) {
          ptr = nullptr;
          break;
        }
        ptr = at->at(ptr, i);
        type = &at->element();
      }
      if (!ptr) continue;
      auto bad = [&](const std::string& reason) {
        error(ctx, label(ctx, p.holder), p.label, p.value, reason);
      };
      std::string reason;
      GameObject* obj = resolve(ctx, p.path, p.holder, reason);
      if (!obj) {
        bad(reason);
        continue;
      }
      if (!p.binding) {
        const auto* rt = static_cast<const RefType*>(type);
        // A false result means the object was found but has no component of the asked type.
        if (!rt->assignObject(ptr, obj))
          bad("object '" + label(ctx, obj) + "' has no " + registry.displayName(rt->target()));
        continue;
      }
      auto* b = static_cast<Binding*>(ptr);
      // The target is set before the method is checked, so a binding with an unknown method is
      // reported but keeps its target.
      b->target.reset(obj);
      const MethodInfo* m = nullptr;
      Component* owner = registry.findMethodOwner(*obj, b->method, &m);
      if (!owner) {
        bad("no component of '" + label(ctx, obj) + "' has a method '" + b->method + "'");
        continue;
      }
      const TypeInfo* t = registry.typeOf(*owner);
      // Looked up again with the presence of an argument taken into account. The method found may
      // still disagree with it, and that is reported.
      m = t->method(b->method, b->argument.has_value());
      if (m->takesString != b->argument.has_value())
        bad("method '" + t->name() + "." + b->method + "' " +
            (m->takesString ? "needs a string \"arg\"" : "takes no argument"));
    }
  }
};

ObjectBuilder::ObjectBuilder(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
ObjectBuilder::~ObjectBuilder() = default;

void ObjectBuilder::buildScene(const json& doc, const std::string& file) {
  FileContext ctx;
  ctx.where = file;
  // Unknown keys are reported and do not stop the scene from being built.
  for (const auto& [key, v] : doc.items())
    if (key != "objects")
      impl_->error(ctx, "", key, shortDump(v), "unknown key of a scene (it holds \"objects\")");
  auto it = doc.find("objects");
  if (it != doc.end()) {
    // An entry that could not be built is left out of roots, but the slot numbers in messages
    // still follow the positions in the file. References wait until the loop ends, so an early
    // object may point at a later root.
    for (size_t i = 0; i < it->size(); ++i)
      if (GameObject* o =
              impl_->buildEntry((*it)[i], nullptr, ctx, "", "objects[" + std::to_string(i) + "]"))
        ctx.roots.push_back(o);
  }
  impl_->resolveAll(ctx);
}

// The outermost prefab has no instance around it, so messages carry the bare file name. Its
// references are resolved before the root is returned, and the caller may then move or rename it
// freely.
GameObject* ObjectBuilder::buildPrefab(const Prefab& prefab, GameObject* parent) {
  FileContext ctx;
  ctx.prefab = true;
  ctx.where = prefab.file();
  return impl_->buildPrefabInto(prefab, parent, ctx);
}

}  // namespace eng::assets_detail
