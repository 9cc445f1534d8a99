/*
 * Keeps the table of built-in shaders and each material's list of named properties. A material
 * looks up its shader name when it is set and holds a pointer to the table entry from then on. The
 * property setters go through slot(), which finds or adds an entry and raises the version. The
 * getters go through find() and return a default when the name is absent or when a texture is
 * asked for as a value, or a value as a texture.
 */
#include "engine/render/material.h"

#include <set>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

std::vector<ShaderInfo> makeShaders() {
  return {
      {"lit", BlendMode::Opaque, true, true, 2000},
      {"lit/transparent", BlendMode::Alpha, true, true, 3000},
      {"unlit", BlendMode::Opaque, false, true, 2000},
      {"unlit/transparent", BlendMode::Alpha, false, true, 3000},
      {"unlit/additive", BlendMode::Additive, false, false, 3000},
      {"sprite", BlendMode::Alpha, false, false, 3000},
      {"particles/alpha", BlendMode::Alpha, false, false, 3000},
      {"particles/additive", BlendMode::Additive, false, false, 3000},
      {"beam/line", BlendMode::Additive, false, false, 3000},
      {"beam", BlendMode::Additive, false, false, 3000},
  };
}

const ShaderInfo& fallbackShader() {
  static const ShaderInfo f{"unlit", BlendMode::Opaque, false, true, 2000, true};
  return f;
}

}  // namespace

// Built on first use and not changed afterwards, so pointers into it, such as Material::info_,
// stay valid while the program runs.
const std::vector<ShaderInfo>& allShaders() {
  static const std::vector<ShaderInfo> s = makeShaders();
  return s;
}

bool shaderExists(std::string_view name) {
  for (const auto& s : allShaders())
    if (s.name == name) return true;
  return false;
}

const ShaderInfo& findShader(std::string_view name) {
  for (const auto& s : allShaders())
    if (s.name == name) return s;
  // insert() tells whether the name is new, so a material made every frame with the same wrong
  // name logs one line, not one per frame.
  static std::set<std::string, std::less<>> reported;
  if (reported.insert(std::string(name)).second)
    logError("kvt material: no shader named '{}', drawing magenta", name);
  return fallbackShader();
}

// shader_ is declared before info_ in the class, so it already holds the moved name when
// findShader() reads it. Swapping the two declarations would break this.
Material::Material(std::string shader) : shader_(std::move(shader)), info_(&findShader(shader_)) {}

Material::Material(const Material& o)
    : shader_(o.shader_), info_(o.info_), queue_(o.queue_), props_(o.props_), name_(o.name_) {}

// Raises this object's own version instead of taking the other's, so a user comparing version
// numbers sees the assignment even when both materials had the same one.
Material& Material::operator=(const Material& o) {
  if (this == &o) return *this;
  shader_ = o.shader_;
  info_ = o.info_;
  queue_ = o.queue_;
  props_ = o.props_;
  name_ = o.name_;
  ++version_;
  return *this;
}

Material::~Material() = default;

void Material::setShader(std::string name) {
  shader_ = std::move(name);
  info_ = &findShader(shader_);
  ++version_;
}

const Material::Property* Material::find(std::string_view name) const {
  for (const auto& p : props_)
    if (p.name == name) return &p;
  return nullptr;
}

// Retyping leaves the other fields alone, so a texture and its scale can be set in either order.
// The reference points into props_ and holds only until the next slot() call, which may move the
// vector's storage.
Material::Property& Material::slot(std::string_view name, PropertyType type) {
  ++version_;
  for (auto& p : props_)
    if (p.name == name) {
      p.type = type;
      return p;
    }
  Property& p = props_.emplace_back();
  p.name = std::string(name);
  p.type = type;
  return p;
}

void Material::setColor(std::string_view name, Color c) {
  slot(name, PropertyType::Color).value = {c.r, c.g, c.b, c.a};
}
void Material::setFloat(std::string_view name, float v) {
  slot(name, PropertyType::Float).value = {v, 0, 0, 0};
}
void Material::setVector(std::string_view name, Vec4 v) {
  slot(name, PropertyType::Vector).value = v;
}
void Material::setTexture(std::string_view name, std::shared_ptr<Texture> t) {
  slot(name, PropertyType::Texture).texture = std::move(t);
}
void Material::setTextureScale(std::string_view name, Vec2 s) {
  // A scale set before the texture creates a property with a null texture: hasProperty() is then
  // true while getTexture() still gives null.
  Property& p = slot(name, PropertyType::Texture);
  p.scaleOffset.x = s.x;
  p.scaleOffset.y = s.y;
}
void Material::setTextureOffset(std::string_view name, Vec2 o) {
  Property& p = slot(name, PropertyType::Texture);
  p.scaleOffset.z = o.x;
  p.scaleOffset.w = o.y;
}

Color Material::getColor(std::string_view name) const {
  const Property* p = find(name);
  if (!p || p->type == PropertyType::Texture) return Color::white();
  return {p->value.x, p->value.y, p->value.z, p->value.w};
}
float Material::getFloat(std::string_view name) const {
  const Property* p = find(name);
  return p && p->type != PropertyType::Texture ? p->value.x : 0.0f;
}
Vec4 Material::getVector(std::string_view name) const {
  const Property* p = find(name);
  return p && p->type != PropertyType::Texture ? p->value : Vec4{};
}
std::shared_ptr<Texture> Material::getTexture(std::string_view name) const {
  const Property* p = find(name);
  return p && p->type == PropertyType::Texture ? p->texture : nullptr;
}
Vec2 Material::getTextureScale(std::string_view name) const {
  const Property* p = find(name);
  return p && p->type == PropertyType::Texture ? Vec2{p->scaleOffset.x, p->scaleOffset.y}
                                               : Vec2{1, 1};
}
Vec2 Material::getTextureOffset(std::string_view name) const {
  const Property* p = find(name);
  return p && p->type == PropertyType::Texture ? Vec2{p->scaleOffset.z, p->scaleOffset.w}
                                               : Vec2{0, 0};
}
bool Material::hasProperty(std::string_view name) const {
  return find(name) != nullptr;
}

}  // namespace eng
