#pragma once
// Reading helpers shared by the clip and controller parsers. Errors name the file, the
// field (as a path into the JSON) and the value found there. Only for engine/anim sources.
#include <fmt/format.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/guarded_read.h"

namespace eng::anim_json {

using json = nlohmann::json;

struct ParseError {
  std::string message;
};

[[noreturn]] inline void fail(const std::string& source, const std::string& field,
                              const std::string& what) {
  if (source.empty()) throw ParseError{fmt::format("{}: {}", field, what)};
  throw ParseError{fmt::format("{}: {}: {}", source, field, what)};
}

inline std::string shown(const json& v) {
  return boundedDump(v, 57);
}

inline void checkKeys(const json& obj, std::initializer_list<const char*> allowed,
                      const std::string& source, const std::string& field) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) fail(source, field.empty() ? it.key() : field + "." + it.key(), "unknown field");
  }
}

}  // namespace eng::anim_json
