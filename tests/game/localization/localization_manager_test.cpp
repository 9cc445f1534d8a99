/*
 * Checks localized texts from the parsing of raw table lines up to the manager that serves them by
 * key. The parser is static and gets plain strings; the manager is built on the first Instance()
 * call, so a test sets the resource root and the stored language before that call. A stored
 * language is used if the language table has it, otherwise Chinese is. A switch to another
 * language stores its name, reloads the texts and then notifies the listeners, in that order.
 */
#include "game/localization/localization_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "tests/game/game_test.h"

namespace {

using Table = std::unordered_map<std::string, std::string>;

TEST(LocalizationTable, KeyBeforeTheFirstBarTextUpToTheNextCaretForLineBreak) {
  eng::LogCapture log;
  auto t = LocalizationManager::parseTable(
      "tip|Tap^to start\na|b|c\n|no key\nempty|\n sp | x \nwith^caret|ok", "test");
  // The text ends at a second bar, so "a|b|c" gives b and drops c. Carets become line breaks in
  // texts only, which is why the key "with^caret" keeps its own, and spaces around keys and texts
  // are kept.
  EXPECT_EQ(t, (Table{{"tip", "Tap\nto start"},
                      {"a", "b"},
                      {"", "no key"},
                      {"empty", ""},
                      {" sp ", " x "},
                      {"with^caret", "ok"}}));
  // An empty key, an empty text and a surplus bar are all accepted without a message.
  EXPECT_EQ(log.lines(), 0);
}

TEST(LocalizationTable, LineEndsOfEveryKindLoadTheSame) {
  const Table expected = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
  // The fourth text mixes the line ends and adds blank lines at the start and between entries;
  // none of these may produce an entry of its own.
  for (const char* text : {"a|1\nb|2\nc|3", "a|1\r\nb|2\r\nc|3\r\n", "a|1\rb|2\rc|3",
                           "\r\na|1\r\n\r\nb|2\n\n\rc|3\n", "a|1\r\nb|2\nc|3\r"}) {
    EXPECT_EQ(LocalizationManager::parseTable(text, "test"), expected)
        << testing::PrintToString(std::string(text));
  }
}

TEST(LocalizationTable, AnEntryWithoutABarIsSkippedNamingItsLine) {
  eng::LogCapture log;
  // Line 3 counts the CR LF pair once and the blank line 2.
  auto t = LocalizationManager::parseTable("a|1\r\n\r\nbroken entry\nb|2", "Localization/Text/X");
  // A bad entry costs only itself: b, which comes after it, is still loaded.
  EXPECT_EQ(t, (Table{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(log.lines(), 1);
  EXPECT_TRUE(log.contains("Localization/Text/X line 3")) << log.text();
}

TEST(LocalizationTable, ARepeatedKeyKeepsTheFirstAndIsLogged) {
  eng::LogCapture log;
  auto t = LocalizationManager::parseTable("k|first\nother|x\nk|second", "test");
  EXPECT_EQ(t.at("k"), "first");
  EXPECT_EQ(log.lines(), 1);
  EXPECT_TRUE(log.contains("line 3")) << log.text();
  EXPECT_TRUE(log.contains("\"k\"")) << log.text();
}

class LocalizationTest : public game::test::GameTest {
 protected:
  // A resource root with two languages of our own.
  void useFixtureLanguages() {
    fixtures.write("resources/Localization/Text/Chinese.txt", "hello|你好\nlevel|第{0}关\n");
    // The level key is left out on purpose of the comparison: after a switch to Test it must come
    // back empty, not with the Chinese text.
    fixtures.write("resources/Localization/Text/Test.txt", "hello|hi\n");
    // The root is the folder that holds resources/, not resources/ itself.
    engine.resources().setRoot(fixtures.path().string());
  }
  game::test::TempDir fixtures;
};

TEST_F(LocalizationTest, TheChineseTableHoldsEveryKeyTheCodeAsksForAndParsesCleanly) {
  // Capture starts before the first Instance() call so that messages from loading the table are
  // seen.
  eng::LogCapture log;
  auto& m = LocalizationManager::Instance();
  EXPECT_EQ(log.lines(), 0) << log.text();
  EXPECT_EQ(m.currentLanguage(), "Chinese");
  for (const char* key :
       {"level", "bonus", "desc_scale", "desc_ice", "desc_draw", "banben", "notificationFreeGift"})
    EXPECT_FALSE(m.getLocalizeString(key).empty()) << key;
  // A number and a string both serve as format arguments.
  EXPECT_EQ(m.getLocalizeStringFormat("level", 5), "第5关");
  EXPECT_EQ(m.getLocalizeStringFormat("banben", "1.0.1"), "版本号：1.0.1");
  EXPECT_EQ(m.getLanguageName(), "中文");
  EXPECT_GT(m.textLanguage.size(), 40u) << "the screens' texts are there too";
}

TEST_F(LocalizationTest, UnknownKeysGiveEmptyTextsWithoutFormatting) {
  auto& m = LocalizationManager::Instance();
  EXPECT_EQ(m.getLocalizeString("no_such_key"), "");
  // One, two and three arguments are tried, with numbers and a string among them; an unknown key
  // gives an empty text for each.
  EXPECT_EQ(m.getLocalizeStringFormat("no_such_key", 1), "");
  EXPECT_EQ(m.getLocalizeStringFormat("no_such_key", 1, "b"), "");
  EXPECT_EQ(m.getLocalizeStringFormat("no_such_key", 1, 2, 3), "");
}

TEST_F(LocalizationTest, AStoredLanguageIsUsedAndAnEmptyOneFallsBackToTheDefault) {
  useFixtureLanguages();
  PrefManager::setLocalization("Chinese");
  EXPECT_EQ(LocalizationManager::Instance().getLocalizeString("hello"), "你好");
  // Without the reset the existing instance would stay in use and the changed preference would not
  // be read again.
  LocalizationManager::resetForTests();
  PrefManager::setLocalization("");
  // The device language differs from the expected result, so Chinese cannot have come from this
  // setting.
  engine.settings().set("app.language", "English");
  auto& m = LocalizationManager::Instance();
  EXPECT_EQ(m.currentLanguage(), "Chinese") << "the only language of the table";
  EXPECT_EQ(PrefManager::getLocalizetion(), "") << "the default is not stored";
}

TEST_F(LocalizationTest, EveryDeviceLanguageDefaultsToChinese) {
  for (const char* lan : {"ChineseSimplified", "ChineseTraditional", "English", "Unknown"}) {
    engine.settings().set("app.language", lan);
    EXPECT_EQ(LocalizationManager::Instance().getDefaultLan(), "Chinese") << lan;
  }
}

TEST_F(LocalizationTest, AStoredLanguageMissingFromTheTableFallsBackToTheDefault) {
  PrefManager::setLocalization("Klingon");
  eng::LogCapture log;
  auto& m = LocalizationManager::Instance();
  EXPECT_EQ(m.currentLanguage(), "Chinese");
  // The fallback has to bring its texts along, not just its name.
  EXPECT_FALSE(m.getLocalizeString("level").empty());
  EXPECT_TRUE(log.contains("Klingon"));
}

struct Notified {
  int count = 0;
  void onChange() { ++count; }
};

TEST_F(LocalizationTest, SwitchingToTheSameLanguageStoresItButNeitherReloadsNorNotifies) {
  auto& m = LocalizationManager::Instance();
  Notified n;
  m.onLanguageChanged.add(&n, &Notified::onChange);
  // The marker exists only in memory, so a reload from the resource would lose it.
  m.textLanguage["marker"] = "kept";
  m.setLanguage("Chinese");
  EXPECT_EQ(PrefManager::getLocalizetion(), "Chinese");
  EXPECT_EQ(m.getLocalizeString("marker"), "kept") << "no reload";
  EXPECT_EQ(n.count, 0);
  // Cleared so that the next check shows changeLanguage storing the name itself, not a value left
  // by setLanguage.
  PrefManager::setLocalization("");
  m.changeLanguage();  // one language: the next is itself
  EXPECT_EQ(PrefManager::getLocalizetion(), "Chinese");
  EXPECT_EQ(n.count, 0);
}

TEST_F(LocalizationTest, ASwitchReloadsTheTextsThenNotifiesAndWalksTheTableInOrder) {
  useFixtureLanguages();
  auto& m = LocalizationManager::Instance();
  // With this second row the order is Chinese, then Test, which gives changeLanguage somewhere to
  // go.
  m.languageName.emplace_back("Test", "Test");
  // Reads a text from inside the notification. It sees "hi" on the first switch only if the new
  // texts are loaded before listeners are called.
  struct Reader {
    LocalizationManager* m;
    std::vector<std::string> seen;
    void onChange() { seen.push_back(m->getLocalizeString("hello")); }
  } reader{&m, {}};
  m.onLanguageChanged.add(&reader, &Reader::onChange);
  m.changeLanguage();
  EXPECT_EQ(m.currentLanguage(), "Test");
  EXPECT_EQ(m.getLanguageName(), "Test");
  EXPECT_EQ(PrefManager::getLocalizetion(), "Test");
  EXPECT_EQ(m.getLocalizeString("level"), "") << "old texts are gone";
  m.changeLanguage();  // the last wraps to the first
  EXPECT_EQ(m.currentLanguage(), "Chinese");
  EXPECT_EQ(reader.seen, (std::vector<std::string>{"hi", "你好"}));
  // A language missing from the table: the next is the first.
  m.currentLan = "Elsewhere";
  m.changeLanguage();
  EXPECT_EQ(m.currentLanguage(), "Chinese");
}

TEST_F(LocalizationTest, AMissingTextResourceLeavesNoTexts) {
  game::test::TempDir empty;
  // The root has to point at the empty folder before Instance() builds the manager, or the real
  // table would be loaded.
  engine.resources().setRoot(empty.path().string());
  eng::LogCapture log;
  auto& m = LocalizationManager::Instance();
  EXPECT_TRUE(m.textLanguage.empty());
  EXPECT_EQ(m.getLocalizeString("level"), "");
  EXPECT_TRUE(log.contains("Localization/Text/Chinese"));
}

}  // namespace
