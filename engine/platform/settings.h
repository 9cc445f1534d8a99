#pragma once
// The settings file: values that configure the app and identify outside services. Files are
// JSON objects of flat dotted keys ("ads.app_id": "..."); nested objects are read as the same
// dotted keys. The app loads the shipped defaults first and then the user's file over them.
// The app owns one instance and hands it to whoever needs it. Thread-safe.
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace eng {

// Names whose values never reach a log; defined with the guarded reader (guarded_read.h).
bool isSecretName(std::string_view name);

struct SettingsError {
  std::string file;
  std::string reason;
  std::string message() const { return file + ": " + reason; }
};

class Settings {
 public:
  // Merges the file's keys over those loaded so far. A null value removes the key, so a user's
  // file can fall back to the built-in default. On error nothing of the file is taken.
  [[nodiscard]] std::optional<SettingsError> load(const std::filesystem::path& file);

  // A key that is absent gives the default; a value of another type gives the default and is
  // logged once (file, key and value; the value is hidden for secret names). Integers read as
  // floats; floats with no fraction read as integers.
  std::string getString(std::string_view key, std::string_view def = "") const;
  int getInt(std::string_view key, int def = 0) const;
  int64_t getInt64(std::string_view key, int64_t def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  double getDouble(std::string_view key, double def = 0.0) const;
  bool getBool(std::string_view key, bool def = false) const;
  bool has(std::string_view key) const;

  void set(std::string_view key, std::string_view value);
  void set(std::string_view key, const char* value) { set(key, std::string_view(value)); }
  void set(std::string_view key, bool value);
  void set(std::string_view key, double value);
  template <std::integral T>
  requires(!std::same_as<T, bool>) void set(std::string_view key, T value) {
    setInt(key, static_cast<int64_t>(value));
  }
  void remove(std::string_view key);

  // The engine's defaults file in the source tree (assets/settings/default.json).
  static std::filesystem::path shippedDefaultsPath();

 private:
  struct Entry {
    enum class Type { Bool, Int, Float, String, Other } type = Type::Other;
    bool b = false;
    int64_t i = 0;
    double d = 0.0;
    std::string text;    // the string, or the JSON text of any other value
    std::string source;  // the file that set it, for messages
  };

  void setInt(std::string_view key, int64_t value);
  void put(std::string_view key, Entry e);
  const Entry* find(std::string_view key) const;
  void wrongType(std::string_view key, const Entry& e, const char* wanted) const;

  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace eng
