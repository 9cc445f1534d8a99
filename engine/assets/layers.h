#pragma once
// The 32 physics layers by name and which pairs of layers collide, read from
// resources/Physics/Layers.json. Physics filters contacts and ray casts with it; scene data
// names an object's layer.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A set of layers, as ray casts and filters take it. In data: an array of layer names.
struct LayerMask {
  uint32_t bits = 0;
  bool contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u); }
  bool operator==(const LayerMask&) const = default;
};

class LayerTable {
 public:
  static constexpr int kCount = 32;

  // The built-in names ("Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5),
  // every pair colliding.
  LayerTable();

  // Replaces the table with a file's; on failure the table is unchanged and `error` says why.
  bool loadFile(const std::string& file, std::string& error);
  bool loadJson(std::string_view text, const std::string& fileForMessages, std::string& error);

  // -1 for a name no layer has.
  int index(std::string_view name) const;
  // Empty for an unnamed layer or an index outside 0..31.
  const std::string& name(int index) const;
  // The bits of the named layers; unknown names are logged and add nothing.
  uint32_t mask(std::initializer_list<std::string_view> names) const;
  uint32_t mask(const std::vector<std::string>& names) const;

  bool collides(int a, int b) const;
  void setCollides(int a, int b, bool collide);
  // The layers a body on `layer` collides with, as a mask.
  uint32_t collisionMask(int layer) const;

 private:
  std::array<std::string, kCount> names_;
  std::array<uint32_t, kCount> matrix_;
};

}  // namespace eng
