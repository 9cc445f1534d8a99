/*
 * Checks how JSON text becomes a RemoteConfig record, where the shared instance comes from and how
 * the cache files are written and deleted. RemoteConfig::parse yields a record, with defaults for
 * keys it cannot use, or nothing when the text is not a JSON object. Instance() reads the cache
 * file on first use and then holds that record until setInstance or resetForTests changes it, so a
 * test must write its cache before the first access.
 */
#include "game/startup/remote_config.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "game/startup/file_helper.h"
#include "game/startup/path_helper.h"
#include "tests/game/game_test.h"

namespace {

using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

// Reads the raw fields, so call it before getLevelOrder: that getter stores the default order in
// an empty levelOrder, and the check for emptiness would then fail.
void expectDefaults(const RemoteConfig& c) {
  EXPECT_EQ(c.is_interstitial_open, 0);
  EXPECT_EQ(c.is_rewardvideo_open, 1);
  EXPECT_EQ(c.interstitial_level_interval, 2);
  EXPECT_EQ(c.interstitial_level_show, 3);
  EXPECT_EQ(c.interstitial_time_interval, 15.0f);
  EXPECT_EQ(c.is_banner_open, 0);
  EXPECT_EQ(c.banner_show_level, 3);
  EXPECT_EQ(c.is_native_open, 1);
  EXPECT_EQ(c.is_promotion_skill, 0);
  EXPECT_EQ(c.ads_show_event_count, 3);
  EXPECT_EQ(c.ads_show_event2_count, 5);
  EXPECT_EQ(c.zhuce_level_count, 2);
  EXPECT_TRUE(c.levelOrder.empty());
  EXPECT_TRUE(c.bonusOrder.empty());
  EXPECT_TRUE(c.fangjia.empty());
  EXPECT_EQ(c.shimingCity, Strings{"110000"});
  EXPECT_EQ(c.isForceShiming, 1);
  EXPECT_EQ(c.ipAddress, "");
}

class RemoteConfigTest : public game::test::GameTest {};

TEST_F(RemoteConfigTest, WithoutCacheOrDownloadEveryFieldHasItsDefault) {
  expectDefaults(RemoteConfig::Instance());
  // The default order is 1 to 54 without 14 and 49, which makes 52 entries. Index 13 would hold 14
  // if nothing were skipped, so finding 15 there shows the gap.
  Ints order = RemoteConfig::Instance().getLevelOrder();
  ASSERT_EQ(order.size(), 52u);
  EXPECT_EQ(order.front(), 1);
  EXPECT_EQ(order[13], 15);
  EXPECT_EQ(order.back(), 54);
  EXPECT_EQ(std::count(order.begin(), order.end(), 14), 0);
  EXPECT_EQ(std::count(order.begin(), order.end(), 49), 0);
  EXPECT_EQ(RemoteConfig::Instance().levelOrder, order) << "the default is kept in the record";
  EXPECT_EQ(RemoteConfig::Instance().getBonusOrder(), (Ints{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(RemoteConfigTest, AbsentAndUnknownKeysKeepTheDefaults) {
  for (const char* text : {"{}", "{\"unknown\": 5, \"nested\": {\"x\": 1}}", " \n{ } \n"}) {
    SCOPED_TRACE(text);
    eng::LogCapture log;
    auto c = RemoteConfig::parse(text, "test");
    ASSERT_TRUE(c);
    expectDefaults(*c);
    // Absent and unknown keys are not errors, so even a nested unknown object must pass in
    // silence.
    EXPECT_EQ(log.lines(), 0);
  }
}

TEST_F(RemoteConfigTest, FieldsAreReadByNameInAnyOrderAndSpacing) {
  // Every value given here differs from its default, so a field that was not read would show up
  // below. shimingCity is left out on purpose, to show that one missing key does not disturb the
  // rest.
  auto c = RemoteConfig::parse(R"({
      "isForceShiming": 0, "is_interstitial_open": 1, "interstitial_time_interval": 22.5,
      "levelOrder": [5, 3], "bonusOrder": [2], "fangjia": ["20260101", "20261001"],
      "banner_show_level": 4.0, "ipAddress": "10.0.0.1", "zhuce_level_count": 7,
      "is_banner_open": 1, "is_native_open": 0, "is_promotion_skill": 1,
      "ads_show_event_count": 8, "ads_show_event2_count": 9, "is_rewardvideo_open": 0,
      "interstitial_level_interval": 6, "interstitial_level_show": 1})",
                               "test");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->isForceShiming, 0);
  EXPECT_EQ(c->shimingCity, Strings{"110000"}) << "omitted: the default city";
  EXPECT_EQ(c->is_interstitial_open, 1);
  // 22.5 has an exact binary form, so plain equality is enough.
  EXPECT_EQ(c->interstitial_time_interval, 22.5f);
  EXPECT_EQ(c->getLevelOrder(), (Ints{5, 3}));
  EXPECT_EQ(c->getBonusOrder(), (Ints{2}));
  EXPECT_EQ(c->fangjia, (Strings{"20260101", "20261001"}));
  EXPECT_EQ(c->banner_show_level, 4) << "a whole number written as 4.0 is an integer";
  EXPECT_EQ(c->ipAddress, "10.0.0.1");
  EXPECT_EQ(c->zhuce_level_count, 7);
  EXPECT_EQ(c->is_banner_open, 1);
  EXPECT_EQ(c->is_native_open, 0);
  EXPECT_EQ(c->is_promotion_skill, 1);
  EXPECT_EQ(c->ads_show_event_count, 8);
  EXPECT_EQ(c->ads_show_event2_count, 9);
  EXPECT_EQ(c->is_rewardvideo_open, 0);
  EXPECT_EQ(c->interstitial_level_interval, 6);
  EXPECT_EQ(c->interstitial_level_show, 1);
}

TEST_F(RemoteConfigTest, AnEmptyOrderIsTheDefaultOrder) {
  // An empty list is valid JSON of the right type, but a level index cannot be wrapped over zero
  // entries, so the getters put the default in its place.
  auto c = RemoteConfig::parse(R"({"levelOrder": [], "bonusOrder": []})", "test");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->getLevelOrder(), RemoteConfig::defaultLevelOrder());
  EXPECT_EQ(c->getBonusOrder(), RemoteConfig::defaultBonusOrder());
}

TEST_F(RemoteConfigTest, AWrongTypedKeyKeepsItsDefaultAndIsLoggedByName) {
  // Types are strict: a string or a boolean is not converted to a number, 2.5 is not cut to an
  // integer, and 99999999999 does not fit an int. An explicit null is a wrong type too, unlike an
  // absent key. One bad element rejects its whole list, and the log names it by its index from
  // zero, as in levelOrder[1].
  struct Case {
    const char* json;
    const char* field;
  };
  const Case cases[] = {
      {R"({"is_interstitial_open": "1"})", "is_interstitial_open"},
      {R"({"interstitial_level_interval": 2.5})", "interstitial_level_interval"},
      {R"({"interstitial_time_interval": "15"})", "interstitial_time_interval"},
      {R"({"is_banner_open": true})", "is_banner_open"},
      {R"({"zhuce_level_count": 99999999999})", "zhuce_level_count"},
      {R"({"levelOrder": "1,2,3"})", "levelOrder"},
      {R"({"levelOrder": [1, "2", 3]})", "levelOrder[1]"},
      {R"({"shimingCity": "110000"})", "shimingCity"},
      {R"({"shimingCity": [110000]})", "shimingCity[0]"},
      {R"({"fangjia": null})", "fangjia"},
      {R"({"isForceShiming": null})", "isForceShiming"},
      {R"({"ipAddress": 17})", "ipAddress"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    eng::LogCapture log;
    auto config = RemoteConfig::parse(c.json, "remote.data");
    ASSERT_TRUE(config);
    // Compares the whole record, so [1, "2", 3] must leave levelOrder empty rather than keep 1 and
    // 3.
    expectDefaults(*config);
    EXPECT_EQ(log.lines(), 1) << log.text();
    // The quotes make the match exact: a message naming just "levelOrder" would not satisfy the
    // case that expects "levelOrder[1]".
    EXPECT_TRUE(log.contains(std::string("\"") + c.field + "\"")) << log.text();
    // The second argument of parse names the source of the text in the message, so a log reader
    // can tell the cache from a download.
    EXPECT_TRUE(log.contains("remote.data"));
  }
  // The other fields of the same text are still taken.
  eng::LogCapture log;
  auto mixed = RemoteConfig::parse(R"({"is_banner_open": "yes", "banner_show_level": 6})", "t");
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->is_banner_open, 0);
  EXPECT_EQ(mixed->banner_show_level, 6);
}

TEST_F(RemoteConfigTest, TextThatIsNotAJsonObjectParsesToNothing) {
  // Three kinds of text are mixed here: broken JSON such as the trailing comma, valid JSON whose
  // top level is not an object, and bytes that are not JSON text. Each must give no record instead
  // of one full of defaults, so that a caller can keep what it already has.
  for (const char* text : {"", "   ", "{", "{\"is_banner_open\": 1,}", "[1, 2]", "42", "\"text\"",
                           "null", "<html>502 Bad Gateway</html>", "\xff\xfe{}"}) {
    // Printed through gtest because the last text holds bytes that are not valid UTF-8; they come
    // out escaped.
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    eng::LogCapture log;
    EXPECT_FALSE(RemoteConfig::parse(text, "download"));
    EXPECT_GE(log.lines(), 1);
  }
}

TEST_F(RemoteConfigTest, TheFirstUseReadsTheCacheFile) {
  // Has to come before the first Instance() call, since later calls return the held record without
  // looking at the file.
  ASSERT_TRUE(FileHelper::WriteAllText(PathHelper::CACHE_REMOTE_CONFIG_FILE(),
                                       R"({"is_banner_open": 1, "levelOrder": [7]})"));
  EXPECT_EQ(RemoteConfig::Instance().is_banner_open, 1);
  EXPECT_EQ(RemoteConfig::Instance().getLevelOrder(), Ints{7});
}

TEST_F(RemoteConfigTest, AnUnreadableCacheCountsAsAbsent) {
  // Once a stack overflow while the wrong type was reported; and a cache past its limit.
  const std::string deep =
      "{\"levelOrder\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
  // 1,048,576 filler characters plus the JSON around them. The text itself is well formed, so its
  // size is the sole reason to refuse it.
  const std::string big = "{\"pad\": \"" + std::string(1 << 20, 'x') + "\"}";
  for (const std::string& text :
       {std::string(""), std::string("not json"), std::string("{\"levelOrder\": [1,"), deep, big}) {
    SCOPED_TRACE(text.substr(0, 40));
    // Drops the record held from the previous case; without this, Instance() would not read the
    // new file.
    RemoteConfig::resetForTests();
    FileHelper::WriteAllText(PathHelper::CACHE_REMOTE_CONFIG_FILE(), text);
    eng::LogCapture log;
    expectDefaults(RemoteConfig::Instance());
    // An unknown key would leave the defaults anyway, so the values alone cannot show that the
    // limit was applied; the log line does.
    if (text == big) {
      EXPECT_TRUE(log.contains("larger than the limit")) << log.text();
    }
  }
}

TEST_F(RemoteConfigTest, ASetRecordGovernsUntilReplaced) {
  auto downloaded = RemoteConfig::parse(R"({"is_interstitial_open": 1})", "download");
  ASSERT_TRUE(downloaded);
  RemoteConfig::setInstance(*downloaded);
  EXPECT_EQ(RemoteConfig::Instance().is_interstitial_open, 1);
  // Deleting the cache leaves the held record in force.
  FileHelper::WriteAllText(PathHelper::CACHE_REMOTE_CONFIG_FILE(), "{}");
  FileHelper::DeleteRemoteConfigCacheFile();
  EXPECT_EQ(RemoteConfig::Instance().is_interstitial_open, 1);
}

TEST_F(RemoteConfigTest, CachePathsLiveBelowTheDataDirectory) {
  // The other paths hang off this root, so tests that write or delete caches stay inside the
  // fixture's data directory.
  EXPECT_EQ(PathHelper::CACHE_ROOT_DIRECTORY(), data.path());
  EXPECT_EQ(PathHelper::CACHE_DATA_DIRECTORY(), data / "data");
  EXPECT_EQ(PathHelper::CACHE_REMOTE_CONFIG_FILE(), data / "data" / "remote.data");
  EXPECT_EQ(PathHelper::CACHE_WEAPON_REMOTE_CONFIG_FILE(), data / "data" / "weapon_remote.data");
}

TEST_F(RemoteConfigTest, FileHelperWritesWholeFilesAndLogsFailures) {
  auto file = data / "data" / "deep" / "x.data";
  EXPECT_FALSE(FileHelper::readAllText(file));
  // The deep directory does not exist yet; WriteAllText has to create it on the way.
  EXPECT_TRUE(FileHelper::WriteAllText(file, "first"));
  // Shorter than the first text on purpose: appending would leave "first2", and overwriting
  // without truncation "2irst".
  EXPECT_TRUE(FileHelper::WriteAllText(file, "2"));
  EXPECT_EQ(FileHelper::readAllText(file), "2");

  // A file where a directory should be.
  data.write("blocker", "x");
  eng::LogCapture log;
  EXPECT_FALSE(FileHelper::WriteAllText(data / "blocker" / "remote.data", "{}"));
  EXPECT_TRUE(log.contains("kvt FileWrite:")) << log.text();
}

TEST_F(RemoteConfigTest, DeletingTheCachesRemovesBothFilesWhereTheyExist) {
  FileHelper::WriteAllText(PathHelper::CACHE_REMOTE_CONFIG_FILE(), "{}");
  FileHelper::WriteAllText(PathHelper::CACHE_WEAPON_REMOTE_CONFIG_FILE(), "{}");
  FileHelper::DeleteRemoteConfigCacheFile();
  EXPECT_FALSE(eng::fileExists(PathHelper::CACHE_REMOTE_CONFIG_FILE()));
  EXPECT_FALSE(eng::fileExists(PathHelper::CACHE_WEAPON_REMOTE_CONFIG_FILE()));
  FileHelper::DeleteRemoteConfigCacheFile();  // nothing there: nothing happens
  // Deletion takes the files and leaves their directory.
  EXPECT_TRUE(std::filesystem::is_directory(PathHelper::CACHE_DATA_DIRECTORY()));
}

TEST_F(RemoteConfigTest, TheShippedDevelopmentConfigurationParsesCleanly) {
  auto text = eng::readAllText(std::filesystem::path(BEAMHAND_ASSETS) / "remote" / "config.json");
  ASSERT_TRUE(text);
  eng::LogCapture log;
  auto c = RemoteConfig::parse(*text, "config.json");
  ASSERT_TRUE(c);
  // A silent parse means that each key the record knows has the right type in the shipped file. A
  // misspelt key would pass unnoticed, since unknown keys are not logged.
  EXPECT_EQ(log.lines(), 0) << log.text();
  EXPECT_FALSE(c->fangjia.empty());
}

}  // namespace
