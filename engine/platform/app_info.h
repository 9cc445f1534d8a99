#pragma once
// Facts about the app and the device: version, package identifier, product name, device model
// and the system language. Built once by the app from the loaded settings.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Settings;

enum class SystemLanguage {
  Arabic,
  Bulgarian,
  Catalan,
  ChineseSimplified,
  ChineseTraditional,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hindi,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Malay,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  Unknown,
};

// "ChineseSimplified" and so on; "Unknown" for Unknown.
std::string_view systemLanguageName(SystemLanguage language);
std::optional<SystemLanguage> systemLanguageFromName(std::string_view name);
// From a locale name as POSIX ("zh_CN.UTF-8", "pt_BR@euro") or BCP 47 ("zh-Hant-TW") spells
// it. Chinese follows the script, else the region (TW, HK, MO: traditional; others and none:
// simplified). "C" and "POSIX" speak English. Empty or unrecognised: Unknown.
SystemLanguage languageFromLocale(std::string_view locale);

// Reads an environment variable; nullptr or empty means unset.
using EnvLookup = std::function<const char*(const char*)>;
// The language of messages: the first set of LC_ALL, LC_MESSAGES, LANG; English (the C
// locale) when none is set.
SystemLanguage languageFromEnvironment(const EnvLookup& env = nullptr);

// The machine's product name from DMI, else "<system> <machine>" from uname, else "Desktop".
std::string readDeviceModel(
    const std::filesystem::path& dmiProductName = "/sys/devices/virtual/dmi/id/product_name");

class AppInfo {
 public:
  // Keys: "app.version", "app.package", "app.product", and "app.language" (a language name
  // that replaces the system's; empty for none).
  explicit AppInfo(const Settings& settings, const EnvLookup& env = nullptr);

  const std::string& version() const { return version_; }
  const std::string& packageId() const { return package_; }
  const std::string& productName() const { return product_; }
  const std::string& deviceModel() const { return deviceModel_; }

  SystemLanguage systemLanguage() const { return override_.value_or(language_); }
  std::string_view systemLanguageName() const { return eng::systemLanguageName(systemLanguage()); }
  // For tests; nullopt returns to what settings and environment say.
  void setLanguageOverride(std::optional<SystemLanguage> language) { override_ = language; }
  void setDeviceModel(std::string model) { deviceModel_ = std::move(model); }

 private:
  std::string version_, package_, product_, deviceModel_;
  SystemLanguage language_ = SystemLanguage::Unknown;
  std::optional<SystemLanguage> override_;
};

}  // namespace eng
