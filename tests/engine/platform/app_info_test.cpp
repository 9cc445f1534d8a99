/*
 * Checks how a system language is chosen from locale names, environment variables, settings and an
 * explicit override, and how application facts and the device model are read. The conversion
 * functions are driven by tables. AppInfo is built from a Settings object plus an injected
 * environment lookup, so the locale of the machine running the tests does not affect the results.
 * The device model is read from files made in a temporary directory.
 */
#include "engine/platform/app_info.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "tests/engine/platform/temp_dir.h"

namespace eng {
namespace {

using L = SystemLanguage;

TEST(SystemLanguage, FromLocaleNames) {
  struct Case {
    const char* locale;
    L want;
  } cases[] = {
      {"zh_CN.UTF-8", L::ChineseSimplified},
      {"zh_CN", L::ChineseSimplified},
      {"zh_SG.GB2312", L::ChineseSimplified},
      {"zh", L::ChineseSimplified},
      {"zh_TW.UTF-8", L::ChineseTraditional},
      {"zh_HK.UTF-8", L::ChineseTraditional},
      {"zh_MO", L::ChineseTraditional},
      {"zh-Hant-TW", L::ChineseTraditional},
      {"zh-Hant", L::ChineseTraditional},
      {"zh-Hans-HK", L::ChineseSimplified},  // the script decides over the region
      {"zh_HK@stroke", L::ChineseTraditional},
      {"en_US.UTF-8", L::English},
      {"en_GB", L::English},
      {"en", L::English},
      {"C", L::English},
      {"C.UTF-8", L::English},
      {"POSIX", L::English},
      {"ja_JP.eucJP", L::Japanese},
      {"ko_KR.UTF-8", L::Korean},
      {"de_DE@euro", L::German},
      {"pt_BR", L::Portuguese},
      {"nb_NO.UTF-8", L::Norwegian},
      {"he_IL", L::Hebrew},
      {"iw_IL", L::Hebrew},
      {"sr_RS@latin", L::SerboCroatian},
      {"ZH_tw", L::ChineseTraditional},
      {"xx_YY", L::Unknown},
      {"", L::Unknown},
  };
  for (const auto& c : cases) {
    // Comparing names instead of enum values makes a failure readable. That two languages do not
    // share a name is covered by the round-trip test below.
    EXPECT_EQ(systemLanguageName(languageFromLocale(c.locale)), systemLanguageName(c.want))
        << c.locale;
  }
}

TEST(SystemLanguage, EnvironmentPrecedence) {
  struct Case {
    std::map<std::string, std::string> env;
    L want;
  } cases[] = {
      {{{"LC_ALL", "zh_TW.UTF-8"}, {"LC_MESSAGES", "ja_JP"}, {"LANG", "en_US"}},
       L::ChineseTraditional},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP"}, {"LANG", "en_US"}}, L::Japanese},
      {{{"LANG", "zh_CN.UTF-8"}}, L::ChineseSimplified},
      {{{"LC_MESSAGES", "ko_KR"}, {"LANG", "zh_CN.UTF-8"}}, L::Korean},
      {{}, L::English},
  };
  for (const auto& c : cases) {
    // An unset variable gives nullptr, while one set to nothing gives an empty string. The second
    // row needs the difference: LC_ALL is present but empty, so it is passed over and LC_MESSAGES
    // decides for Japanese.
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(languageFromEnvironment(env), c.want);
  }
}

TEST(SystemLanguage, EveryNameRoundTrips) {
  // Counts on the enumerators running without gaps from 0 with Unknown last; one added after
  // Unknown would not be visited.
  for (int i = 0; i <= static_cast<int>(L::Unknown); ++i) {
    auto l = static_cast<L>(i);
    std::string_view name = systemLanguageName(l);
    EXPECT_EQ(systemLanguageFromName(name), l) << name;
  }
  EXPECT_EQ(systemLanguageName(L::ChineseSimplified), "ChineseSimplified");
  EXPECT_EQ(systemLanguageFromName("chinesesimplified"), std::nullopt);  // names are exact
}

// Answers LANG alone, so LC_ALL and LC_MESSAGES look unset and the environment yields
// ChineseSimplified.
const char* chineseSimplifiedEnv(const char* name) {
  return std::string_view(name) == "LANG" ? "zh_CN.UTF-8" : nullptr;
}

TEST(AppInfo, FactsComeFromSettings) {
  Settings s;
  ASSERT_FALSE(s.load(Settings::shippedDefaultsPath()));
  AppInfo info(s, chineseSimplifiedEnv);
  EXPECT_EQ(info.version(), "1.0.1");
  EXPECT_EQ(info.packageId(), "com.beamhand.game");
  EXPECT_EQ(info.productName(), "Beamhand");
  EXPECT_FALSE(info.deviceModel().empty());
  EXPECT_EQ(info.systemLanguageName(), "ChineseSimplified");
  s.set("app.version", "2.0.0");
  // The changed setting is read through a newly built AppInfo; nothing here settles what the
  // existing one reports.
  EXPECT_EQ(AppInfo(s, chineseSimplifiedEnv).version(), "2.0.0");
}

TEST(AppInfo, LanguageOverrides) {
  Settings s;
  s.set("app.language", "ChineseTraditional");
  AppInfo info(s, chineseSimplifiedEnv);
  EXPECT_EQ(info.systemLanguage(), L::ChineseTraditional);
  info.setLanguageOverride(L::English);
  EXPECT_EQ(info.systemLanguageName(), "English");
  // Dropping the override returns to the setting, not to the environment, which would have given
  // ChineseSimplified. The order is override, then app.language, then environment.
  info.setLanguageOverride(std::nullopt);
  EXPECT_EQ(info.systemLanguage(), L::ChineseTraditional);

  // The capture has to exist before the AppInfo is built and queried, since an unknown language
  // name is logged and then skipped in favour of the environment.
  LogCapture log;
  s.set("app.language", "Klingon");
  EXPECT_EQ(AppInfo(s, chineseSimplifiedEnv).systemLanguage(), L::ChineseSimplified);
  EXPECT_TRUE(log.contains("Klingon"));
}

TEST(AppInfo, DeviceModel) {
  test::TempDir dir;
  EXPECT_EQ(readDeviceModel(dir.write("product_name", "  Pocket PC 7\n")), "Pocket PC 7");
  // Without DMI the kernel's name and machine stand in.
  std::string fallback = readDeviceModel(dir / "absent");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(fallback.rfind("Linux", 0), 0u) << fallback;
  // A file holding just a newline is empty once trimmed and counts the same as an absent one.
  EXPECT_EQ(readDeviceModel(dir.write("blank", "\n")), fallback);
}

}  // namespace
}  // namespace eng
