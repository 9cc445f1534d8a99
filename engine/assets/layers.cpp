/*
 * Keeps the layer names and a 32 by 32 collision table stored as one 32-bit row per layer. Bit b
 * of row a says whether a and b collide, and the writers here set both halves so that a query may
 * read either row. Loading checks the whole document into local arrays and copies them over the
 * members at the end, which is what leaves the table intact on failure. Names turn into indices
 * through a linear search, and indices into mask bits by shifting.
 */
#include "engine/assets/layers.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/guarded_read.h"

namespace eng {

namespace {
// name() returns a reference, so the answer for a bad index needs a string that outlives the call.
const std::string kNoName;
}

LayerTable::LayerTable() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
  matrix_.fill(0xFFFFFFFFu);
}

bool LayerTable::loadFile(const std::string& file, std::string& error) {
  std::string text;
  if (auto e = readInputFile(file, InputKind::Content, text)) {
    error = e->message();
    return false;
  }
  return loadJson(text, file, error);
}

// A file replaces the names completely: built-in ones it does not list are gone afterwards,
// because the local array starts empty. Pairs it does not list under "ignore" collide, whatever
// setCollides did before.
bool LayerTable::loadJson(std::string_view text, const std::string& file, std::string& error) {
  using json = nlohmann::ordered_json;
  json doc;
  if (auto e = parseJson(text, file, doc)) {
    error = e->message();
    return false;
  }
  if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_object()) {
    error = file + ": expected {\"layers\": {name: index}, \"ignore\": [[a, b]]}";
    return false;
  }
  std::array<std::string, kCount> names;
  for (const auto& [name, idx] : doc["layers"].items()) {
    // The range test is made on 64 bits before narrowing, so a huge number cannot wrap into a
    // valid index.
    if (!idx.is_number_integer() || idx.get<int64_t>() < 0 || idx.get<int64_t>() >= kCount) {
      error =
          file + ": layer '" + name + "': value " + boundedDump(idx) + ": expected an index 0..31";
      return false;
    }
    int i = static_cast<int>(idx.get<int64_t>());
    // An empty string marks a free slot in the array, so a layer with an empty name would look
    // unused to the next check.
    if (name.empty()) {
      error = file + ": layer " + std::to_string(i) + " has an empty name";
      return false;
    }
    if (!names[i].empty()) {
      error = file + ": layer '" + name + "': index " + std::to_string(i) + " is already '" +
              names[i] + "'";
      return false;
    }
    for (const auto& n : names)
      if (n == name) {
        error = file + ": layer '" + name + "' is named twice";
        return false;
      }
    names[i] = name;
  }
  std::array<uint32_t, kCount> matrix;
  matrix.fill(0xFFFFFFFFu);
  if (doc.contains("ignore")) {
    const json& ig = doc["ignore"];
    if (!ig.is_array()) {
      error = file + ": 'ignore': expected an array of [layer, layer] pairs";
      return false;
    }
    for (const json& pair : ig) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        error = file + ": 'ignore': value " + boundedDump(pair) + ": expected [layer, layer]";
        return false;
      }
      int ab[2];
      for (int k = 0; k < 2; ++k) {
        const std::string n = pair[k].get<std::string>();
        ab[k] = -1;
        for (int i = 0; i < kCount; ++i)
          if (names[i] == n) ab[k] = i;
        if (ab[k] < 0) {
          error =
              file + ": 'ignore': value " + boundedDump(pair) + ": no layer is named '" + n + "'";
          return false;
        }
      }
      // Ignoring layers 4 and 5 clears bit 5 of row 4 (0xFFFFFFDF) and bit 4 of row 5
      // (0xFFFFFFEF). A pair naming one layer twice stops that layer from colliding with itself.
      matrix[ab[0]] &= ~(1u << ab[1]);
      matrix[ab[1]] &= ~(1u << ab[0]);
    }
  }
  names_ = names;
  matrix_ = matrix;
  return true;
}

int LayerTable::index(std::string_view name) const {
  // Unnamed slots hold empty strings, so without this test an empty name would match the first of
  // them, index 3 in the built-in table.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& LayerTable::name(int index) const {
  if (index < 0 || index >= kCount) return kNoName;
  return names_[index];
}

// With the built-in names, {"Water", "UI"} gives 1<<4 | 1<<5, which is 48. Repeated names change
// nothing.
uint32_t LayerTable::mask(std::initializer_list<std::string_view> names) const {
  uint32_t m = 0;
  for (std::string_view n : names) {
    int i = index(n);
    if (i < 0)
      logError("layer mask: no layer is named '{}'", n);
    else
      m |= 1u << i;
  }
  return m;
}

uint32_t LayerTable::mask(const std::vector<std::string>& names) const {
  uint32_t m = 0;
  for (const std::string& n : names) m |= mask({std::string_view(n)});
  return m;
}

bool LayerTable::collides(int a, int b) const {
  // The range check also protects the shift below, which is undefined for a count of 32 or more or
  // a negative one.
  if (a < 0 || a >= kCount || b < 0 || b >= kCount) return false;
  return (matrix_[a] >> b) & 1u;
}

void LayerTable::setCollides(int a, int b, bool collide) {
  if (a < 0 || a >= kCount || b < 0 || b >= kCount) return;
  // Both rows change together; otherwise collides(a, b) and collides(b, a) would disagree.
  if (collide) {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
}

uint32_t LayerTable::collisionMask(int layer) const {
  if (layer < 0 || layer >= kCount) return 0;
  return matrix_[layer];
}

}  // namespace eng
