#pragma once
// The one sorting scheme of everything that does not simply draw as opaque 3D: UI canvases,
// sprites, particles, trails, lines and transparent meshes. They draw after all opaque 3D
// geometry, in the order of (sorting layer value, sorting order, submission), so an effect
// can draw above a canvas by taking the canvas's layer and a higher order.
//
// Sorting layers are a project-wide table of names; "Default" is always first (value 0).
// Later layers draw over earlier ones. Unknown names sort as "Default".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Engine;

class SortingLayers {
 public:
  SortingLayers();
  // Replaces the table after "Default" (which stays first; a "Default" in `names` is skipped,
  // duplicates keep their first place).
  void setLayers(const std::vector<std::string>& names);
  // Appends a layer when it is not there yet; returns its value.
  int add(std::string_view name);
  // The layer's value (its place in the table); 0 ("Default") for unknown names.
  int value(std::string_view name) const;
  bool contains(std::string_view name) const;
  // The name of a value; "Default" when out of range.
  const std::string& name(int value) const;
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

// The engine's table: the renderer's when a Renderer module is installed, otherwise one
// shared table (so UI code sorts the same with and without a renderer).
SortingLayers& sortingLayers(Engine& engine);

// Where an item sorts among the sortable draws of a frame. Lower draws first.
struct SortKey {
  int layer = 0;            // SortingLayers::value
  int order = 0;            // sorting order within the layer
  uint64_t submission = 0;  // set by the renderer: the order items reached it

  friend bool operator<(const SortKey& a, const SortKey& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.submission < b.submission;
  }
};

}  // namespace eng
