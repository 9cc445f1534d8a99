/*
 * Turns JSON text into materials, sprites and sorting layers, and registers the resource loaders
 * that do so for files. Small converters take the file and field name with each value, and either
 * return it converted or throw a DataError. materialOf and spriteOf are built from those
 * converters; the public parse functions catch the DataError and hand back its message with a null
 * or false result. The loaders turn such a result into a std::runtime_error. Sprites and materials
 * fetch their textures through the same Resources object the loaders are registered with.
 */
#include "engine/render/render_assets.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/guarded_read.h"
#include "engine/render/material.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

using json = nlohmann::json;

// Throws std::runtime_error, not DataError, so the parse functions don't catch a failed read. It
// runs while their argument is being built, and the error goes straight to whoever called the
// loader, or to the catch in installRenderAssets.
std::string readFile(const std::string& file) {
  std::string text;
  if (auto e = readInputFile(file, InputKind::Content, text)) throw std::runtime_error(e->reason);
  return text;
}

// A problem in a data file: "FILE: field F: value V: why".
struct DataError {
  // Not derived from std::exception, so a handler for that type misses it: code that calls the
  // converters must catch DataError itself.
  std::string message;
};

// Callers depend on this never returning: number() converts the value right after its check, and
// texture() hands back a pointer it has just tested for null.
[[noreturn]] void bad(const std::string& file, const std::string& field, const json& value,
                      const std::string& why) {
  throw DataError{file + ": field '" + field + "': value " + boundedDump(value) + ": " + why};
}

float number(const std::string& file, const std::string& field, const json& v) {
  if (!v.is_number()) bad(file, field, v, "expected a number");
  return v.get<float>();
}

// The size check lets callers index up to minCount - 1 without looking. Limits of 3 and 4 give
// "expected 3 to 4 numbers", and 2 and 2 give "expected 2 numbers". A wrong element is reported
// under the array's field name, without its index.
std::vector<float> numbers(const std::string& file, const std::string& field, const json& v,
                           size_t minCount, size_t maxCount) {
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount)
    bad(file, field, v,
        "expected " + std::to_string(minCount) +
            (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers");
  std::vector<float> out;
  for (const json& e : v) out.push_back(number(file, field, e));
  return out;
}

Color color(const std::string& file, const std::string& field, const json& v) {
  if (v.is_string()) {
    Color c;
    if (!Color::parseHex(v.get<std::string>().c_str(), c))
      bad(file, field, v, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
    return c;
  }
  auto n = numbers(file, field, v, 3, 4);
  // With three numbers the alpha is 1, so [1, 0, 0] is opaque red.
  return {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
}

std::string text(const std::string& file, const std::string& field, const json& v) {
  if (!v.is_string()) bad(file, field, v, "expected a string");
  return v.get<std::string>();
}

json parse(const std::string& src, const std::string& file) {
  json doc;
  if (auto e = parseJson(src, file, doc)) throw DataError{e->message()};
  // checkKeys and the contains() lookups work on named fields, so an array or a bare value at the
  // top is refused here.
  if (!doc.is_object()) throw DataError{file + ": expected a JSON object"};
  return doc;
}

// Makes a misspelled optional field an error instead of a silent default. The document must be an
// object, since key() throws on other JSON values. Stops at the first unknown key.
void checkKeys(const std::string& file, const json& doc, std::initializer_list<const char*> keys) {
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) bad(file, it.key(), it.value(), "unknown field");
  }
}

std::shared_ptr<Texture> texture(const std::string& file, const std::string& field, const json& v,
                                 Resources& res) {
  std::string path = text(file, field, v);
  std::string why;
  // The unchecked cast relies on having asked for typeid(Texture), whose loader below produces a
  // Texture.
  auto t = std::static_pointer_cast<Texture>(res.loadErased(typeid(Texture), path, &why));
  if (!t) bad(file, field, v, why);
  return t;
}

// Sets the Texture object itself, so everything else holding that object samples the same way. An
// absent field leaves the current setting alone.
void sampling(const std::string& file, const json& doc, Texture& t) {
  if (doc.contains("filter")) {
    std::string f = text(file, "filter", doc["filter"]);
    if (f == "Linear")
      t.setFilter(TextureFilter::Linear);
    else if (f == "Nearest")
      t.setFilter(TextureFilter::Nearest);
    else
      bad(file, "filter", doc["filter"], "expected \"Linear\" or \"Nearest\"");
  }
  if (doc.contains("wrap")) {
    std::string w = text(file, "wrap", doc["wrap"]);
    if (w == "Repeat")
      t.setWrap(TextureWrap::Repeat);
    else if (w == "Clamp")
      t.setWrap(TextureWrap::Clamp);
    else
      bad(file, "wrap", doc["wrap"], "expected \"Repeat\" or \"Clamp\"");
  }
}

// Any bad value throws before the return, so a half-filled material never gets out. Property names
// are passed on without being compared with what the shader declares.
std::shared_ptr<Material> materialOf(const json& doc, const std::string& file, Resources& res) {
  checkKeys(file, doc, {"shader", "renderQueue", "colors", "floats", "vectors", "textures"});
  std::string shader = doc.contains("shader") ? text(file, "shader", doc["shader"]) : "lit";
  if (!shaderExists(shader)) bad(file, "shader", doc["shader"], "no such shader");
  auto m = std::make_shared<Material>(shader);
  // The cast cuts fractions toward zero: 2450.7 becomes 2450.
  if (doc.contains("renderQueue"))
    m->setRenderQueue(static_cast<int>(number(file, "renderQueue", doc["renderQueue"])));
  // Null means the section is absent, which is allowed. Otherwise the pointer refers into doc,
  // without a copy, and is good only while doc lives.
  auto section = [&](const char* name) -> const json* {
    if (!doc.contains(name)) return nullptr;
    const json& s = doc[name];
    if (!s.is_object()) bad(file, name, s, "expected an object of property names");
    return &s;
  };
  if (const json* s = section("colors"))
    for (auto it = s->begin(); it != s->end(); ++it)
      m->setColor(it.key(), color(file, "colors." + it.key(), it.value()));
  if (const json* s = section("floats"))
    for (auto it = s->begin(); it != s->end(); ++it)
      m->setFloat(it.key(), number(file, "floats." + it.key(), it.value()));
  if (const json* s = section("vectors"))
    for (auto it = s->begin(); it != s->end(); ++it) {
      auto n = numbers(file, "vectors." + it.key(), it.value(), 2, 4);
      // Pads with zeros so that all four can be indexed: [1, 2] becomes (1, 2, 0, 0).
      n.resize(4, 0.0f);
      m->setVector(it.key(), {n[0], n[1], n[2], n[3]});
    }
  if (const json* s = section("textures"))
    for (auto it = s->begin(); it != s->end(); ++it) {
      const std::string field = "textures." + it.key();
      const json& t = it.value();
      // A plain string is shorthand for an object with just "texture". In the object form each key
      // is optional, so {"scale": [2, 2]} sets the scale alone.
      if (t.is_string()) {
        m->setTexture(it.key(), texture(file, field, t, res));
        continue;
      }
      if (!t.is_object()) bad(file, field, t, "expected a texture path or {\"texture\": ...}");
      checkKeys(file, t, {"texture", "scale", "offset"});
      if (t.contains("texture")) m->setTexture(it.key(), texture(file, field, t["texture"], res));
      if (t.contains("scale")) {
        auto n = numbers(file, field + ".scale", t["scale"], 2, 2);
        m->setTextureScale(it.key(), {n[0], n[1]});
      }
      if (t.contains("offset")) {
        auto n = numbers(file, field + ".offset", t["offset"], 2, 2);
        m->setTextureOffset(it.key(), {n[0], n[1]});
      }
    }
  return m;
}

std::shared_ptr<Sprite> spriteOf(const json& doc, const std::string& file, Resources& res) {
  checkKeys(file, doc, {"texture", "rect", "pivot", "pixelsPerUnit", "border", "filter", "wrap"});
  // Thrown directly because bad() needs a value to show and there is none.
  if (!doc.contains("texture")) throw DataError{file + ": field 'texture' is missing"};
  auto tex = texture(file, "texture", doc["texture"], res);
  sampling(file, doc, *tex);
  Rect rect;
  if (doc.contains("rect")) {
    auto n = numbers(file, "rect", doc["rect"], 4, 4);
    rect = {n[0], n[1], n[2], n[3]};
    // Edges may touch the texture's border: on a 64 pixel wide texture x 32 with width 32 passes
    // (64), while x 40 with width 32 fails (72).
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > tex->width() || rect.y + rect.height > tex->height())
      bad(file, "rect", doc["rect"],
          "outside the " + std::to_string(tex->width()) + "x" + std::to_string(tex->height()) +
              " texture");
  }
  Vec2 pivot{0.5f, 0.5f};
  if (doc.contains("pivot")) {
    auto n = numbers(file, "pivot", doc["pivot"], 2, 2);
    pivot = {n[0], n[1]};
  }
  float ppu = 100;
  if (doc.contains("pixelsPerUnit")) {
    ppu = number(file, "pixelsPerUnit", doc["pixelsPerUnit"]);
    if (ppu <= 0) bad(file, "pixelsPerUnit", doc["pixelsPerUnit"], "must be above 0");
  }
  auto s = std::make_shared<Sprite>(tex, rect, pivot, ppu);
  if (doc.contains("border")) {
    auto n = numbers(file, "border", doc["border"], 4, 4);
    s->setBorder({n[0], n[1], n[2], n[3]});
  }
  return s;
}

bool endsWith(const std::string& s, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  // The length test must come first: for a shorter string the unsigned subtraction would wrap and
  // compare() would throw.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

std::shared_ptr<Material> parseMaterial(const std::string& src, const std::string& file,
                                        Resources& resources, std::string* error) {
  try {
    return materialOf(parse(src, file), file, resources);
  } catch (const DataError& e) {
    // The caller may pass a null error when it doesn't want the message. On success the string is
    // left untouched.
    if (error) *error = e.message;
    return nullptr;
  }
}

std::shared_ptr<Sprite> parseSprite(const std::string& src, const std::string& file,
                                    Resources& resources, std::string* error) {
  try {
    return spriteOf(parse(src, file), file, resources);
  } catch (const DataError& e) {
    if (error) *error = e.message;
    return nullptr;
  }
}

bool parseSortingLayers(const std::string& src, const std::string& file, SortingLayers& out,
                        std::string* error) {
  try {
    json doc = parse(src, file);
    checkKeys(file, doc, {"layers"});
    if (!doc.contains("layers") || !doc["layers"].is_array())
      throw DataError{file + ": expected {\"layers\": [names]}"};
    // Names are gathered first, so a non-string entry throws before setLayers and leaves the table
    // as it was.
    std::vector<std::string> names;
    for (const json& n : doc["layers"]) names.push_back(text(file, "layers", n));
    out.setLayers(names);
    return true;
  } catch (const DataError& e) {
    if (error) *error = e.message;
    return false;
  }
}

void installRenderAssets(Engine& engine) {
  Resources& res = engine.resources();
  // Loader failures leave as exceptions; Resources reports them with the resource path.
  res.registerLoader<Texture>(
      [](const std::string& path, const std::string& file) {
        std::string error;
        auto t = Texture::loadFile(file, &error);
        if (!t) throw std::runtime_error(error);
        t->setName(path);
        return t;
      },
      {".png", ".jpg"});
  // The lambda holds the Resources by reference and must not run after it is gone.
  res.registerLoader<Sprite>(
      [&res](const std::string& path, const std::string& file) {
        std::string error;
        std::shared_ptr<Sprite> s;
        if (endsWith(file, ".sprite.json")) {
          s = parseSprite(readFile(file), file, res, &error);
        } else {
          // Asks for the Texture type under the same path, which goes to the loader above rather
          // than back into this one.
          auto t = std::static_pointer_cast<Texture>(res.loadErased(typeid(Texture), path, &error));
          if (t) s = std::make_shared<Sprite>(t);
        }
        // Covers both branches, as each leaves its reason in error.
        if (!s) throw std::runtime_error(error);
        s->setName(path);
        return s;
      },
      {".sprite.json", ".png", ".jpg"});
  res.registerLoader<Material>(
      [&res](const std::string& path, const std::string& file) {
        std::string error;
        auto m = parseMaterial(readFile(file), file, res, &error);
        if (!m) throw std::runtime_error(error);
        m->setName(path);
        return m;
      },
      {".mat.json"});

  // Having no root or no layer file isn't an error: the loaders are already registered and the
  // layer table stays as it is.
  if (res.root().empty()) return;
  const std::string layers = res.findFile("Rendering/SortingLayers", {".json"});
  if (layers.empty()) return;
  std::string error;
  // Bad content comes back as false with the file already named in the message; a failed read
  // arrives as an exception, so the path is added there. Both are reported and neither leaves this
  // function.
  try {
    if (!parseSortingLayers(readFile(layers), layers, sortingLayers(engine), &error))
      engine.reportContentError("content error: " + error);
  } catch (const std::exception& e) {
    engine.reportContentError("content error: " + layers + ": " + e.what());
  }
}

}  // namespace eng
