#pragma once
// A shader chosen by name and the values it reads, by property name: colours, floats,
// four-component vectors and textures (each texture with its tiling and offset). Renderers
// share materials; Renderer components hand out a per-renderer copy on request
// (RenderComponent::material()), so one beam's properties leave the others alone.
//
// Shaders (what each reads; every one reads "_Color", default white, and "_MainTex",
// default white, tiled by its scale and offset):
//   "lit"                 opaque, diffuse light from the scene's Light plus ambient
//   "lit/transparent"     as lit, alpha-blended, sorted
//   "unlit"               opaque, colour times texture
//   "unlit/transparent"   alpha-blended, sorted
//   "unlit/additive"      added to what is behind, sorted
//   "sprite"              alpha-blended, both faces (sprite renderers)
//   "particles/alpha", "particles/additive"
//                         particles, lines and trails; without "_MainTex" a soft round dot
//   "beam/line"           additive; "_MainTex" times "_Noise" (each tiled by its own scale
//                         and offset) along a line renderer's length
//   "beam"                additive; the particle beam: "_StartPoint", "_EndPoint" (world
//                         points), "_Distance" (length), "_Scale" (half a segment's length),
//                         "_Dissolve" (0 solid .. 1 gone), "_Width" (world units, default
//                         0.25) added to the particles' own width, "_Noise" breaks it up
// An unknown shader name draws as "unlit" magenta (and is logged once).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Texture;

enum class BlendMode : uint8_t { Opaque, Alpha, Additive };

struct ShaderInfo {
  std::string name;
  BlendMode blend = BlendMode::Opaque;
  bool lit = false;
  bool cullBack = true;
  int renderQueue = 2000;  // 2000 opaque; 3000 and above sorted (sorting_layers.h)
  bool unknown = false;    // the fallback for a name that is not a shader
};

// The shader of that name, or the magenta fallback.
const ShaderInfo& findShader(std::string_view name);
bool shaderExists(std::string_view name);
const std::vector<ShaderInfo>& allShaders();

class Material {
 public:
  explicit Material(std::string shader = "lit");
  // A copy: an independent instance with the same shader and values (textures shared).
  Material(const Material& other);
  Material& operator=(const Material& other);
  ~Material();

  const std::string& shaderName() const { return shader_; }
  const ShaderInfo& shader() const { return *info_; }
  void setShader(std::string name);

  // The queue of the shader unless set; 3000 and above draws sorted, after opaque geometry.
  int renderQueue() const { return queue_ >= 0 ? queue_ : info_->renderQueue; }
  void setRenderQueue(int q) { queue_ = q; }
  bool sorted() const { return renderQueue() >= 2500; }

  // "_Color".
  Color color() const { return getColor("_Color"); }
  void setColor(Color c) { setColor("_Color", c); }
  // "_MainTex".
  std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
  void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }

  void setColor(std::string_view name, Color c);
  void setFloat(std::string_view name, float v);
  void setVector(std::string_view name, Vec4 v);
  void setTexture(std::string_view name, std::shared_ptr<Texture> t);
  void setTextureScale(std::string_view name, Vec2 scale);
  void setTextureOffset(std::string_view name, Vec2 offset);

  // Unset properties read as the defaults: colours white, floats 0, vectors zero, textures
  // null, scale (1, 1), offset (0, 0).
  Color getColor(std::string_view name) const;
  float getFloat(std::string_view name) const;
  Vec4 getVector(std::string_view name) const;
  std::shared_ptr<Texture> getTexture(std::string_view name) const;
  Vec2 getTextureScale(std::string_view name) const;
  Vec2 getTextureOffset(std::string_view name) const;
  bool hasProperty(std::string_view name) const;

  enum class PropertyType : uint8_t { Color, Float, Vector, Texture };
  struct Property {
    std::string name;
    PropertyType type;
    Vec4 value;                        // colour (r, g, b, a), float (x), vector
    std::shared_ptr<Texture> texture;  // textures
    Vec4 scaleOffset{1, 1, 0, 0};      // textures: scale x, y, offset x, y
  };
  const std::vector<Property>& properties() const { return props_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  // Grows on every change.
  uint64_t version() const { return version_; }

 private:
  Property& slot(std::string_view name, PropertyType type);
  const Property* find(std::string_view name) const;

  std::string shader_;
  const ShaderInfo* info_;
  int queue_ = -1;
  std::vector<Property> props_;
  std::string name_;
  uint64_t version_ = 1;
};

}  // namespace eng
