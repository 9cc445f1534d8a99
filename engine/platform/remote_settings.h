#pragma once
// The engine's remote-settings service: switches delivered from outside the build, read from
// a JSON object file (on desktop, the file named by the setting "remote_settings.path").
// Absent keys, an absent file and an empty path all give the callers' defaults. Main thread.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace eng {

class Settings;

class RemoteSettings {
 public:
  // Reads the file at once; no `updated` for this first read.
  explicit RemoteSettings(std::filesystem::path file);
  explicit RemoteSettings(const Settings& settings);

  // true/false, or a number (0 is false, as the game's remote switches are written). Any
  // other value gives the default and is logged once.
  bool getBool(std::string_view key, bool def) const;
  bool has(std::string_view key) const;
  // The ads master switch: on unless the file turns it off.
  bool ads() const { return getBool("ads", true); }

  // Reads the file again and then raises `updated`. A file that has gone gives the defaults;
  // a file that cannot be parsed is logged and the values read before stay in force.
  void refresh();
  Event<> updated;

  const std::filesystem::path& file() const { return file_; }

 private:
  struct Value {
    enum class Type { Bool, Number, Other } type = Type::Other;
    bool b = false;
    double number = 0;
    std::string text;  // for messages
  };
  void read();

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace eng
