#pragma once
// The texts of the current language and the switch between languages. A language's texts
// are one resource, "Localization/Text/" + language id, of lines "key|text": the key is what
// precedes the first bar, the text what follows it up to the next bar, and "^" in a text is
// a line break. Lines without a bar are skipped, and of a repeated key the first is kept;
// both are logged with their line numbers. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/format.h"

namespace eng {
class Sprite;
}

class LocalizationManager {
 public:
  static const std::string chineseName;  // "中文"

  // Created on first use, in the stored language (or the device's default); kept for the run.
  static LocalizationManager& Instance();
  // The manager if it was created; null otherwise (for leaving without creating it).
  static LocalizationManager* existing();
  static void resetForTests();

  // Raised after a switch, once the new texts are loaded.
  eng::Event<> onLanguageChanged;

  // The text, or "" for an unknown key.
  std::string getLocalizeString(const std::string& key) const;
  // The text with {0}, {1}, {2} filled in; "" for an unknown key.
  std::string getLocalizeStringFormat(const std::string& key, const eng::FormatArg& value) const;
  std::string getLocalizeStringFormat(const std::string& key, const eng::FormatArg& value1,
                                      const eng::FormatArg& value2) const;
  std::string getLocalizeStringFormat(const std::string& key, const eng::FormatArg& value1,
                                      const eng::FormatArg& value2,
                                      const eng::FormatArg& value3) const;

  // The picture "Localization/Image/<language>/<key>", loaded once per language load; null
  // when there is none (and not looked for again until the next load).
  std::shared_ptr<eng::Sprite> getLocalizeSprite(const std::string& key);

  std::string getLanguageName() const;
  // The next language of the table, wrapping round.
  void changeLanguage();
  // Stores the choice (always); reloads and notifies only when it differs from the current.
  void setLanguage(const std::string& lan);
  // The device's language when the table has it ("ChineseSimplified" counts as "Chinese"),
  // else "Chinese".
  std::string getDefaultLan() const;
  // Reads the current language's texts again; a missing resource leaves none.
  void loadLanguage();
  // Only makes sure the manager exists.
  void init() {}

  const std::string& currentLanguage() const { return currentLan; }
  bool hasLanguage(const std::string& lan) const;

  // The entries of a language text; `source` names it in log lines.
  static std::unordered_map<std::string, std::string> parseTable(std::string_view text,
                                                                 std::string_view source);

  std::unordered_map<std::string, std::string> textLanguage;
  std::unordered_map<std::string, std::shared_ptr<eng::Sprite>> spriteLanguage;
  std::string currentLan;
  // Language id -> display name, in switching order.
  std::vector<std::pair<std::string, std::string>> languageName;

 private:
  LocalizationManager();
  template <class... A>
  std::string format(const std::string& key, const A&... args) const;
};
