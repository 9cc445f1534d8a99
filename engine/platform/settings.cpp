/*
 * Keeps settings as a flat map from dotted keys to typed entries, filled by loading JSON files and
 * by setters in code. Whichever writes a key last wins, so a later file overlays an earlier one
 * key by key. The getters look an entry up, convert it where no meaning is lost, and otherwise log
 * the mismatch and return the caller's default. One mutex guards both the entries and the set of
 * keys already reported.
 */
#include "engine/platform/settings.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/guarded_read.h"

namespace eng {
namespace {

using Json = nlohmann::json;

const char* typeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "null";
  }
}

// A float with no fraction, inside [lo, hi], read as an integer.
bool integral(double d, int64_t lo, int64_t hi, int64_t& out) {
  // Non-finite values are refused first, since infinity equals its own trunc. 3.0 passes as 3,
  // while 3.5 fails.
  if (!std::isfinite(d) || d != std::trunc(d)) return false;
  // hi as a double may round up past hi (INT64_MAX), hence the strict test there.
  if (d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0) return false;
  out = static_cast<int64_t>(d);
  return true;
}

// The value points into the parsed document, which must outlive the list.
struct Flat {
  std::string key;
  const Json* value;
};

// {"a": {"b": 1, "c": [2]}} gives "a.b" and "a.c": objects are descended into, arrays stay whole
// as one value, and an empty object leaves no key.
void flatten(const Json& obj, const std::string& prefix, std::vector<Flat>& out) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
    if (it->is_object()) {
      flatten(*it, key, out);
    } else {
      out.push_back({std::move(key), &*it});
    }
  }
}

}  // namespace

std::optional<SettingsError> Settings::load(const std::filesystem::path& file) {
  std::string name = file.string();
  Json root;
  if (auto e = readJsonFile(file, InputKind::Settings, root, {.ignoreComments = true})) {
    if (e->line == 0) return SettingsError{name, e->reason};
    return SettingsError{name, "line " + std::to_string(e->line) + ", byte " +
                                   std::to_string(e->byte) + ": " + e->reason};
  }
  if (!root.is_object()) {
    return SettingsError{name,
                         std::string("expected a JSON object at the top, found ") + typeName(root)};
  }

  std::vector<Flat> flat;
  flatten(root, "", flat);
  // Taken only after reading and parsing, so getters do not wait on the file. Holding it for the
  // whole loop means they never see a half-merged file, and the error returns above leave the
  // entries untouched.
  std::lock_guard lock(mutex_);
  for (const Flat& f : flat) {
    const Json& v = *f.value;
    if (v.is_null()) {
      // A null removes what an earlier load or setter stored, so getters fall back to the caller's
      // default.
      entries_.erase(f.key);
      continue;
    }
    Entry e;
    e.source = name;
    if (v.is_boolean()) {
      e.type = Entry::Type::Bool;
      e.b = v.get<bool>();
    } else if (v.is_number_integer() && !v.is_number_unsigned()) {
      e.type = Entry::Type::Int;
      e.i = v.get<int64_t>();
    } else if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(INT64_MAX)) {
        e.type = Entry::Type::Int;
        e.i = static_cast<int64_t>(u);
      } else {
        // A value above INT64_MAX does not fit the integer field, so it is kept as a double,
        // rounded if need be. getInt64 then rejects it, while getDouble still returns it.
        e.type = Entry::Type::Float;
        e.d = static_cast<double>(u);
      }
    } else if (v.is_number_float()) {
      e.type = Entry::Type::Float;
      e.d = v.get<double>();
    } else if (v.is_string()) {
      e.type = Entry::Type::String;
      e.text = v.get<std::string>();
    } else {
      e.type = Entry::Type::Other;
      e.text = v.dump();
    }
    // Scalars keep their JSON form for messages; a string keeps its raw text because getString
    // returns it.
    if (e.type != Entry::Type::String && e.type != Entry::Type::Other) e.text = v.dump();
    // A replaced value may be wrong in a new way, so it can be reported again.
    reported_.erase(f.key);
    entries_.insert_or_assign(f.key, std::move(e));
  }
  return std::nullopt;
}

// Call with mutex_ held, and use the pointer only while holding it: a load, setter or remove may
// replace or erase the entry.
const Settings::Entry* Settings::find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

// Needs mutex_ held, as it updates reported_. A key is logged once until a load or setter stores
// it anew, so a getter called every frame does not flood the log.
void Settings::wrongType(std::string_view key, const Entry& e, const char* wanted) const {
  if (reported_.count(key)) return;
  reported_.emplace(key);
  std::string shown;
  if (isSecretName(key)) {
    shown = "(hidden)";
  } else {
    shown = e.type == Entry::Type::String ? boundedQuote(e.text, 77) : e.text;
    // Text of up to 80 bytes is shown whole; longer text becomes 77 bytes plus three dots, again
    // 80.
    if (e.type != Entry::Type::String && shown.size() > 80) shown = shown.substr(0, 77) + "...";
  }
  logError("settings: {}: \"{}\" = {} is not {}; using the default", e.source, key, shown, wanted);
}

std::string Settings::getString(std::string_view key, std::string_view def) const {
  std::lock_guard lock(mutex_);
  const Entry* e = find(key);
  if (!e) return std::string(def);
  if (e->type != Entry::Type::String) {
    wrongType(key, *e, "a string");
    return std::string(def);
  }
  // The copy is made before the lock is released, so the result stays valid if the entry changes.
  return e->text;
}

int64_t Settings::getInt64(std::string_view key, int64_t def) const {
  std::lock_guard lock(mutex_);
  const Entry* e = find(key);
  if (!e) return def;
  int64_t v = 0;
  if (e->type == Entry::Type::Int) return e->i;
  if (e->type == Entry::Type::Float && integral(e->d, INT64_MIN, INT64_MAX, v)) return v;
  wrongType(key, *e, "an integer");
  return def;
}

int Settings::getInt(std::string_view key, int def) const {
  std::lock_guard lock(mutex_);
  const Entry* e = find(key);
  if (!e) return def;
  int64_t v = 0;
  // 3000000000 is a valid Int entry but exceeds INT_MAX, so it falls through to the report here,
  // while getInt64 returns it.
  if (e->type == Entry::Type::Int && e->i >= INT_MIN && e->i <= INT_MAX) {
    return static_cast<int>(e->i);
  }
  if (e->type == Entry::Type::Float && integral(e->d, INT_MIN, INT_MAX, v)) {
    return static_cast<int>(v);
  }
  wrongType(key, *e, "a 32-bit integer");
  return def;
}

double Settings::getDouble(std::string_view key, double def) const {
  std::lock_guard lock(mutex_);
  const Entry* e = find(key);
  if (!e) return def;
  if (e->type == Entry::Type::Float) return e->d;
  // Integers beyond 2^53 may be rounded.
  if (e->type == Entry::Type::Int) return static_cast<double>(e->i);
  wrongType(key, *e, "a number");
  return def;
}

float Settings::getFloat(std::string_view key, float def) const {
  return static_cast<float>(getDouble(key, def));
}

bool Settings::getBool(std::string_view key, bool def) const {
  std::lock_guard lock(mutex_);
  const Entry* e = find(key);
  if (!e) return def;
  if (e->type == Entry::Type::Bool) return e->b;
  // Numbers are not taken as switches here: 1 is reported and gives the default, unlike in
  // RemoteSettings::getBool.
  wrongType(key, *e, "true or false");
  return def;
}

bool Settings::has(std::string_view key) const {
  std::lock_guard lock(mutex_);
  // True for an entry of any type, so a typed getter may still return its default for this key.
  return find(key) != nullptr;
}

// The setters all end here, where the entry gets a source label that stands in for a file name in
// messages.
void Settings::put(std::string_view key, Entry e) {
  e.source = "(set in code)";
  std::lock_guard lock(mutex_);
  reported_.erase(std::string(key));
  entries_.insert_or_assign(std::string(key), std::move(e));
}

void Settings::set(std::string_view key, std::string_view value) {
  Entry e;
  e.type = Entry::Type::String;
  e.text = value;
  put(key, std::move(e));
}

void Settings::set(std::string_view key, bool value) {
  Entry e;
  e.type = Entry::Type::Bool;
  e.b = value;
  e.text = value ? "true" : "false";
  put(key, std::move(e));
}

void Settings::set(std::string_view key, double value) {
  Entry e;
  e.type = Entry::Type::Float;
  e.d = value;
  // JSON has no NaN or infinity, so such a value is shown as null in messages though the stored
  // number is unchanged.
  e.text = Json(value).dump();
  put(key, std::move(e));
}

void Settings::setInt(std::string_view key, int64_t value) {
  Entry e;
  e.type = Entry::Type::Int;
  e.i = value;
  e.text = std::to_string(value);
  put(key, std::move(e));
}

void Settings::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
}

// Only composes the path; an absent file shows up when it is loaded.
std::filesystem::path Settings::shippedDefaultsPath() {
#ifdef BEAMHAND_SOURCE_DIR
  return std::filesystem::path(BEAMHAND_SOURCE_DIR) / "assets" / "settings" / "default.json";
#else
  return std::filesystem::path("assets") / "settings" / "default.json";  // beside the app
#endif
}

}  // namespace eng
