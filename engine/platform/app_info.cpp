/*
 * Turns language names, locale strings and environment variables into one SystemLanguage, and
 * gathers it with the other facts about the app and the device. The constructor first takes the
 * language from the environment, then lets the "app.language" setting replace it when that names a
 * language in the name table. A locale string is cut into lower-case parts, and its language code
 * is looked up in a second table, except for Chinese, which depends on script and region. The
 * device model falls back step by step, so it is never empty after construction.
 */
#include "engine/platform/app_info.h"

#include <sys/utsname.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/guarded_read.h"
#include "engine/platform/settings.h"

namespace eng {
namespace {

using L = SystemLanguage;

// Searched in both directions, by systemLanguageName and systemLanguageFromName. A language added
// to the enum without a row here would be reported as "Unknown" and could not be chosen in the
// settings.
constexpr std::pair<L, std::string_view> kNames[] = {
    {L::Arabic, "Arabic"},
    {L::Bulgarian, "Bulgarian"},
    {L::Catalan, "Catalan"},
    {L::ChineseSimplified, "ChineseSimplified"},
    {L::ChineseTraditional, "ChineseTraditional"},
    {L::Czech, "Czech"},
    {L::Danish, "Danish"},
    {L::Dutch, "Dutch"},
    {L::English, "English"},
    {L::Estonian, "Estonian"},
    {L::Finnish, "Finnish"},
    {L::French, "French"},
    {L::German, "German"},
    {L::Greek, "Greek"},
    {L::Hebrew, "Hebrew"},
    {L::Hindi, "Hindi"},
    {L::Hungarian, "Hungarian"},
    {L::Icelandic, "Icelandic"},
    {L::Indonesian, "Indonesian"},
    {L::Italian, "Italian"},
    {L::Japanese, "Japanese"},
    {L::Korean, "Korean"},
    {L::Latvian, "Latvian"},
    {L::Lithuanian, "Lithuanian"},
    {L::Malay, "Malay"},
    {L::Norwegian, "Norwegian"},
    {L::Polish, "Polish"},
    {L::Portuguese, "Portuguese"},
    {L::Romanian, "Romanian"},
    {L::Russian, "Russian"},
    {L::SerboCroatian, "SerboCroatian"},
    {L::Slovak, "Slovak"},
    {L::Slovenian, "Slovenian"},
    {L::Spanish, "Spanish"},
    {L::Swedish, "Swedish"},
    {L::Thai, "Thai"},
    {L::Turkish, "Turkish"},
    {L::Ukrainian, "Ukrainian"},
    {L::Vietnamese, "Vietnamese"},
    {L::Unknown, "Unknown"},
};

// ISO 639 codes, old ones included (iw, in) since some systems still report them.
constexpr std::pair<std::string_view, L> kCodes[] = {
    {"ar", L::Arabic},        {"bg", L::Bulgarian},     {"ca", L::Catalan},
    {"cs", L::Czech},         {"da", L::Danish},        {"nl", L::Dutch},
    {"en", L::English},       {"et", L::Estonian},      {"fi", L::Finnish},
    {"fr", L::French},        {"de", L::German},        {"el", L::Greek},
    {"he", L::Hebrew},        {"iw", L::Hebrew},        {"hi", L::Hindi},
    {"hu", L::Hungarian},     {"is", L::Icelandic},     {"id", L::Indonesian},
    {"in", L::Indonesian},    {"it", L::Italian},       {"ja", L::Japanese},
    {"ko", L::Korean},        {"lv", L::Latvian},       {"lt", L::Lithuanian},
    {"ms", L::Malay},         {"nb", L::Norwegian},     {"nn", L::Norwegian},
    {"no", L::Norwegian},     {"pl", L::Polish},        {"pt", L::Portuguese},
    {"ro", L::Romanian},      {"ru", L::Russian},       {"sr", L::SerboCroatian},
    {"hr", L::SerboCroatian}, {"bs", L::SerboCroatian}, {"sh", L::SerboCroatian},
    {"sk", L::Slovak},        {"sl", L::Slovenian},     {"es", L::Spanish},
    {"sv", L::Swedish},       {"th", L::Thai},          {"tr", L::Turkish},
    {"uk", L::Ukrainian},     {"vi", L::Vietnamese},
};

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which bytes above 127 become where char is signed.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Both positions are inclusive, hence the + 1: for " AB\n" b is 1 and e is 2, so two characters
// are kept. Text of nothing but whitespace leaves early, before b is used as an index.
std::string trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string_view systemLanguageName(SystemLanguage language) {
  for (const auto& [l, name] : kNames) {
    if (l == language) return name;
  }
  return "Unknown";
}

// The match is exact, case included: "english" gives nullopt. "Unknown" is a row of the table, so
// it counts as a valid name.
std::optional<SystemLanguage> systemLanguageFromName(std::string_view name) {
  for (const auto& [l, n] : kNames) {
    if (n == name) return l;
  }
  return std::nullopt;
}

SystemLanguage languageFromLocale(std::string_view locale) {
  // Drops the encoding and modifier: "zh_CN.UTF-8" becomes "zh_CN". With neither present,
  // find_first_of returns npos and substr keeps the whole string.
  std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  if (base == "C" || base == "POSIX") return L::English;
  std::string lang, script, region;
  size_t pos = 0;
  // The last piece sets pos to size + 1, which ends the loop. An empty base still runs once and
  // leaves lang empty, which ends as Unknown.
  for (int part = 0; pos <= base.size(); ++part) {
    size_t end = base.find_first_of("_-", pos);
    if (end == std::string_view::npos) end = base.size();
    std::string piece = lower(base.substr(pos, end - pos));
    if (part == 0) {
      // The first piece is the language; later ones are told apart by length, four letters for a
      // script and two or three for a region, and the first of each kind wins. "zh-Hant-TW" gives
      // "zh", "hant" and "tw".
      lang = piece;
    } else if (piece.size() == 4 && script.empty()) {
      script = piece;
    } else if ((piece.size() == 2 || piece.size() == 3) && region.empty()) {
      region = piece;
    }
    pos = end + 1;
  }
  // "zh" has no row in kCodes, so it must be settled here. The script is tested before the region,
  // so "zh-Hans-HK" is simplified although HK alone would mean traditional.
  if (lang == "zh") {
    if (script == "hant") return L::ChineseTraditional;
    if (script == "hans") return L::ChineseSimplified;
    if (region == "tw" || region == "hk" || region == "mo") return L::ChineseTraditional;
    return L::ChineseSimplified;
  }
  for (const auto& [code, l] : kCodes) {
    if (code == lang) return l;
  }
  return L::Unknown;
}

SystemLanguage languageFromEnvironment(const EnvLookup& env) {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = env ? env(var) : std::getenv(var);
    // The first non-empty variable decides, even if its locale is not recognised: LC_ALL=xx gives
    // Unknown without a look at LANG.
    if (v && *v) return languageFromLocale(v);
  }
  return L::English;  // nothing set: the C locale
}

std::string readDeviceModel(const std::filesystem::path& dmiProductName) {
  std::string text;
  // readInputFile's result tests true on failure, so the negation means the text was read. A blank
  // product name falls through to uname, as an unreadable file does.
  if (!readInputFile(dmiProductName, InputKind::Settings, text)) {
    std::string model = trim(text);
    if (!model.empty()) return model;
  }
  utsname u{};
  if (uname(&u) == 0 && u.sysname[0]) {
    return u.machine[0] ? std::string(u.sysname) + " " + u.machine : std::string(u.sysname);
  }
  return "Desktop";
}

AppInfo::AppInfo(const Settings& settings, const EnvLookup& env)
    : version_(settings.getString("app.version", "0.0.0")),
      package_(settings.getString("app.package")),
      product_(settings.getString("app.product")),
      deviceModel_(readDeviceModel()),
      language_(languageFromEnvironment(env)) {
  std::string chosen = settings.getString("app.language");
  // An empty setting keeps the language that the initialiser list took from the environment; so
  // does a name that is not in the table, but with a log line.
  if (chosen.empty()) return;
  if (auto l = systemLanguageFromName(chosen)) {
    language_ = *l;
  } else {
    logError("app info: \"app.language\" = \"{}\" names no language; using the system's", chosen);
  }
}

}  // namespace eng
