/*
 * Holds one table of texts and one cache of pictures, both for currentLan, behind a single shared
 * manager. The constructor settles on a language and loads it; later switches go through
 * setLanguage, which stores the id, reloads the table and then notifies listeners. Lookups read
 * the loaded table, while pictures are fetched on demand and remembered until the next load.
 */
#include "game/localization/localization_manager.h"

#include <memory>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_info.h"
#include "engine/platform/settings.h"
#include "engine/render/sprite.h"
#include "game/data/pref_manager.h"
#include "game/data/text_lines.h"

const std::string LocalizationManager::chineseName = "中文";

namespace {

constexpr const char* kChinese = "Chinese";
constexpr const char* kTextFolder = "Localization/Text/";
constexpr const char* kImageFolder = "Localization/Image/";

// Instance, existing and resetForTests share this one owner; being a local static, it is set up at
// its first use.
std::unique_ptr<LocalizationManager>& held() {
  static std::unique_ptr<LocalizationManager> instance;
  return instance;
}

}  // namespace

LocalizationManager& LocalizationManager::Instance() {
  auto& instance = held();
  // Plain new is needed because the constructor is private and std::make_unique could not reach
  // it.
  if (!instance) instance.reset(new LocalizationManager());
  return *instance;
}

LocalizationManager* LocalizationManager::existing() {
  return held().get();
}

void LocalizationManager::resetForTests() {
  held().reset();
}

LocalizationManager::LocalizationManager() {
  // The table must be filled first: hasLanguage and getDefaultLan below both search it.
  languageName.emplace_back(kChinese, chineseName);
  currentLan = PrefManager::getLocalizetion();
  if (!currentLan.empty() && !hasLanguage(currentLan)) {
    // An id this build has no table for (stored by another version) would blank every text.
    eng::logError(
        "kvt Localization: stored language \"{}\" is not in the table; using the "
        "default",
        currentLan);
    currentLan.clear();
  }
  // Reached with an empty id when none was stored or the stored one was dropped. The default is
  // used without being written back to the preferences.
  if (currentLan.empty()) currentLan = getDefaultLan();
  loadLanguage();
}

// Splits each line at its bars: "ok|Yes^No|note" has bars at 2 and 9, so the key is "ok", the text
// is the 6 characters "Yes^No" with "^" turned into a line break, and "note" is ignored. Without a
// second bar the text runs to the end of the line.
std::unordered_map<std::string, std::string> LocalizationManager::parseTable(
    std::string_view text, std::string_view source) {
  std::unordered_map<std::string, std::string> table;
  for (const auto& line : splitTextLines(text)) {
    size_t bar = line.text.find('|');
    if (bar == std::string::npos) {
      eng::logError("kvt Localization {} line {}: no \"|\" between key and text; skipped", source,
                    line.number);
      continue;
    }
    std::string key = line.text.substr(0, bar);
    size_t next = line.text.find('|', bar + 1);
    std::string value =
        line.text.substr(bar + 1, next == std::string::npos ? next : next - bar - 1);
    for (char& c : value)
      if (c == '^') c = '\n';
    // emplace leaves an existing entry alone, which keeps the first text. The key may have been
    // moved from by then, so the log line cuts it out of the source line again.
    if (!table.emplace(std::move(key), std::move(value)).second) {
      eng::logError("kvt Localization {} line {}: key \"{}\" repeats; the first one is kept",
                    source, line.number, line.text.substr(0, bar));
    }
  }
  return table;
}

void LocalizationManager::loadLanguage() {
  // Pictures are cached by key without the language, so keeping them would show the old language's
  // pictures. Both maps are emptied before the read, so a failed load leaves no mixture of
  // languages.
  spriteLanguage.clear();
  textLanguage.clear();
  eng::Engine* engine = eng::Engine::current();
  std::string path = kTextFolder + currentLan;
  std::optional<std::string> text;
  if (engine) text = engine->resources().loadText(path);
  if (!text) {
    eng::logError("kvt Localization: no texts for \"{}\" ({})", currentLan, path);
    return;
  }
  textLanguage = parseTable(*text, path);
}

// "Unknown" stands in when no engine runs; not being in the table, it ends as "Chinese", as does
// any other system language the table lacks.
std::string LocalizationManager::getDefaultLan() const {
  std::string lan = "Unknown";
  if (eng::Engine* engine = eng::Engine::current())
    lan = std::string(eng::AppInfo(engine->settings()).systemLanguageName());
  if (lan == "ChineseSimplified") lan = kChinese;
  return hasLanguage(lan) ? lan : kChinese;
}

bool LocalizationManager::hasLanguage(const std::string& lan) const {
  for (const auto& [id, name] : languageName)
    if (id == lan) return true;
  return false;
}

// The id is stored before the comparison so that picking the language already in use as the
// default is still remembered. The id is not checked against the table here, so callers should
// pass one that hasLanguage accepts.
void LocalizationManager::setLanguage(const std::string& lan) {
  PrefManager::setLocalization(lan);
  if (lan == currentLan) return;
  // Order matters: loadLanguage builds its path from currentLan, and listeners read the new texts
  // as soon as the event is raised.
  currentLan = lan;
  loadLanguage();
  onLanguageChanged.raise();
}

void LocalizationManager::changeLanguage() {
  if (languageName.empty()) return;
  // Stays 0 when the current id is not in the table, so the switch then goes to the first entry.
  // With three entries, index 2 gives (2 + 1) % 3 = 0; with one entry it selects itself, and
  // setLanguage raises no event.
  size_t next = 0;
  for (size_t i = 0; i < languageName.size(); ++i) {
    if (languageName[i].first == currentLan) {
      next = (i + 1) % languageName.size();
      break;
    }
  }
  setLanguage(languageName[next].first);
}

std::shared_ptr<eng::Sprite> LocalizationManager::getLocalizeSprite(const std::string& key) {
  if (key.empty()) return nullptr;  // an element whose key was never set
  if (auto it = spriteLanguage.find(key); it != spriteLanguage.end()) return it->second;
  std::shared_ptr<eng::Sprite> sprite;
  if (eng::Engine* engine = eng::Engine::current())
    sprite = engine->resources().load<eng::Sprite>(kImageFolder + currentLan + "/" + key);
  // A null result is cached too, which spares a repeated resource lookup for a picture that does
  // not exist.
  spriteLanguage.emplace(key, sprite);
  return sprite;
}

std::string LocalizationManager::getLanguageName() const {
  for (const auto& [id, name] : languageName)
    if (id == currentLan) return name;
  return "";
}

std::string LocalizationManager::getLocalizeString(const std::string& key) const {
  auto it = textLanguage.find(key);
  return it == textLanguage.end() ? std::string() : it->second;
}

// Shared by the three overloads below, its only users, so the template can be defined here instead
// of in the header. A text "{0}/{1}" with 3 and 10 becomes "3/10".
template <class... A>
std::string LocalizationManager::format(const std::string& key, const A&... args) const {
  auto it = textLanguage.find(key);
  if (it == textLanguage.end()) return "";
  return eng::formatComposite(it->second, args...);
}

std::string LocalizationManager::getLocalizeStringFormat(const std::string& key,
                                                         const eng::FormatArg& value) const {
  return format(key, value);
}
std::string LocalizationManager::getLocalizeStringFormat(const std::string& key,
                                                         const eng::FormatArg& value1,
                                                         const eng::FormatArg& value2) const {
  return format(key, value1, value2);
}
std::string LocalizationManager::getLocalizeStringFormat(const std::string& key,
                                                         const eng::FormatArg& value1,
                                                         const eng::FormatArg& value2,
                                                         const eng::FormatArg& value3) const {
  return format(key, value1, value2, value3);
}
