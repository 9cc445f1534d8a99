/*
 * Keeps the layer names in one vector whose index is the sorting value, so lookups are linear
 * searches and earlier names draw first. Values stay valid while layers are only added; setLayers
 * rebuilds the table and can renumber them.
 */
#include "engine/render/sorting_layers.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {
// Has static storage because name() returns a reference to it for values out of range.
const std::string kDefault = "Default";
}

SortingLayers::SortingLayers() : names_{kDefault} {}

void SortingLayers::setLayers(const std::vector<std::string>& names) {
  names_.assign(1, kDefault);
  // Going through add drops repeats: FX, Default, UI, FX gives Default 0, FX 1, UI 2.
  for (const auto& n : names) add(n);
}

int SortingLayers::add(std::string_view name) {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it != names_.end()) return static_cast<int>(it - names_.begin());
  names_.emplace_back(name);
  return static_cast<int>(names_.size()) - 1;
}

int SortingLayers::value(std::string_view name) const {
  auto it = std::find(names_.begin(), names_.end(), name);
  return it == names_.end() ? 0 : static_cast<int>(it - names_.begin());
}

bool SortingLayers::contains(std::string_view name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

const std::string& SortingLayers::name(int value) const {
  if (value < 0 || value >= static_cast<int>(names_.size())) return kDefault;
  return names_[static_cast<size_t>(value)];
}

SortingLayers& sortingLayers(Engine& engine) {
  if (auto* r = engine.module<Renderer>()) return r->sortingLayers();
  static SortingLayers shared;
  return shared;
}

}  // namespace eng
