/*
 * Turns the top-level entries of a JSON file into typed values and answers switch queries from
 * them. Construction and refresh share one read, which fills a separate map and swaps it in at the
 * end, so a failed parse leaves the earlier values in force.
 */
#include "engine/platform/remote_settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/guarded_read.h"
#include "engine/platform/settings.h"

namespace eng {

RemoteSettings::RemoteSettings(std::filesystem::path file) : file_(std::move(file)) {
  read();
}

RemoteSettings::RemoteSettings(const Settings& settings)
    : RemoteSettings(std::filesystem::path(settings.getString("remote_settings.path"))) {}

void RemoteSettings::read() {
  if (file_.empty()) {
    values_.clear();
    return;
  }
  nlohmann::json root;
  if (auto e = readJsonFile(file_, InputKind::RemoteCache, root)) {
    if (e->code == ReadError::Code::Missing) {
      values_.clear();
      return;
    }
    logError("remote settings: {}; keeping the values read before", e->message());
    return;
  }
  if (!root.is_object()) {
    logError("remote settings: {}: expected a JSON object; keeping the values read before",
             file_.string());
    return;
  }
  std::map<std::string, Value, std::less<>> fresh;
  for (auto it = root.begin(); it != root.end(); ++it) {
    Value v;
    // Replacing invalid UTF-8 keeps dump from throwing while the message text is made.
    v.text = it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (it->is_boolean()) {
      v.type = Value::Type::Bool;
      v.b = it->get<bool>();
    } else if (it->is_number()) {
      v.type = Value::Type::Number;
      v.number = it->get<double>();
    }
    fresh.emplace(it.key(), std::move(v));
  }
  values_ = std::move(fresh);
  // After a successful read, a key that still holds a wrong value is logged once more.
  reported_.clear();
}

bool RemoteSettings::getBool(std::string_view key, bool def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const Value& v = it->second;
  if (v.type == Value::Type::Bool) return v.b;
  // Any nonzero number is on, so 0.5 and -1 both give true.
  if (v.type == Value::Type::Number) return v.number != 0;
  if (!reported_.count(key)) {
    reported_.emplace(key);
    logError("remote settings: {}: \"{}\" = {} is not a switch; using the default", file_.string(),
             key, isSecretName(key) ? "(hidden)" : v.text.substr(0, 80));
  }
  return def;
}

bool RemoteSettings::has(std::string_view key) const {
  return values_.count(key) > 0;
}

void RemoteSettings::refresh() {
  read();
  // Raised after the read so handlers query the new values; it also fires when the read failed or
  // changed nothing.
  updated.raise();
}

}  // namespace eng
