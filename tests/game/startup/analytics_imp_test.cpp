/*
 * Calls the analytics entry points and reads back the JSON lines they write, for two services:
 * app_analytics and attribution. Registration depends on three things the tests set up beforehand:
 * the stored level index, a threshold that the remote configuration can replace, and a stored flag
 * that marks it as done.
 */
#include "game/startup/analytics_imp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "tests/game/game_test.h"

namespace {

using nlohmann::json;

class AnalyticsTest : public game::test::GameTest {
 protected:
  // Parsing throws on a malformed line, so each test that uses this also checks that every line is
  // one complete JSON value.
  std::vector<json> events() const {
    std::vector<json> out;
    for (const auto& line : analyticsLines()) out.push_back(json::parse(line));
    return out;
  }
  std::vector<json> events(const std::string& service) const {
    std::vector<json> out;
    for (auto& e : events())
      if (e["service"] == service) out.push_back(e);
    return out;
  }
};

TEST_F(AnalyticsTest, CreationStartsAttributionWithTheChannelButNeverWritesTheKey) {
  // Must exist before the component is created, since creation itself writes the messages being
  // checked.
  eng::LogCapture log;
  engine.createObject("Analytics")->addComponent<AnalyticsImp>();
  EXPECT_TRUE(log.contains("kvt versionName:1.0.1")) << log.text();
  auto starts = events("attribution");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["name"], "start");
  EXPECT_EQ(starts[0]["attributes"]["channel"], "DEV");
  std::string key = engine.settings().getString("attribution.app_key");
  // Without a configured key the searches below would prove nothing, so the test stops here.
  ASSERT_FALSE(key.empty());
  // Searches the raw text of all the lines, so a key in any field of any service is caught.
  for (const auto& line : analyticsLines()) EXPECT_EQ(line.find(key), std::string::npos);
  EXPECT_FALSE(log.contains(key));
}

TEST_F(AnalyticsTest, EveryEventIsOneJsonLineWithServiceNameAttributesAndLocalTime) {
  AnalyticsImp::LogAppEvent("Level_Started", {{"level", 1}});
  AnalyticsImp::LogAppEvent("AD_Show_RewardVideo", {{"source", "skiprv"}});
  AnalyticsImp::LogAppEvent("Plain", {});
  // 1 << 40 is 1099511627776, too large for 32 bits, so a narrowing conversion on the way to text
  // would show.
  AnalyticsImp::LogAppEvent("WithSum", 3.5f, {{"n", int64_t{1} << 40}, {"f", 0.5}});
  auto all = events();
  ASSERT_EQ(all.size(), 4u);
  // Compares the whole object, so an extra field fails too; numbers arrive as text, hence "1".
  EXPECT_EQ(all[0], json::parse(R"({"service":"app_analytics","name":"Level_Started",
      "attributes":{"level":"1"},"time":"2026-03-06T12:00:00.000+08:00"})"));
  EXPECT_EQ(all[1]["attributes"]["source"], "skiprv");
  EXPECT_EQ(all[2]["attributes"], json::object()) << "an empty map sends no attributes";
  EXPECT_EQ(all[3]["attributes"], json::parse(R"({"n":"1099511627776","f":"0.5"})"))
      << "the value sum is not sent";
}

TEST_F(AnalyticsTest, ParametersBecomeTheirNaturalTexts) {
  EXPECT_FALSE(AnalyticsImp::dictionary2Parameters({}));
  auto p =
      AnalyticsImp::dictionary2Parameters({{"i", -42}, {"s", "文本"}, {"b", true}, {"d", 2.25}});
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (std::map<std::string, std::string>{
                    {"i", "-42"}, {"s", "文本"}, {"b", "True"}, {"d", "2.25"}}));
}

TEST_F(AnalyticsTest, RegistrationIsSentOnceWhenTheIndexReachesTheThreshold) {
  // With no remote value set, the threshold is 2: index 1 sends nothing and leaves the flag
  // unwritten, and index 2 registers.
  PrefManager::setCurrentLevel(1);  // the first level won
  AnalyticsImp::zhuce();
  EXPECT_TRUE(analyticsLines().empty());
  EXPECT_FALSE(store->hasKey(AnalyticsImp::kZhuceComplete));

  PrefManager::setCurrentLevel(2);  // the second
  AnalyticsImp::zhuce();
  PrefManager::setCurrentLevel(3);
  AnalyticsImp::zhuce();
  auto all = events();
  // One registration writes two lines, one for each service; the later call at index 3 adds none.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["service"], "app_analytics");
  EXPECT_EQ(all[0]["name"], "__register");
  // The local clock reading counted as if it were UTC: 12:00 at +08:00 gives 1772798400000, eight
  // hours more than the true epoch value of 1772769600000.
  EXPECT_EQ(all[0]["attributes"]["userid"], "1772798400000") << "local milliseconds";
  EXPECT_EQ(all[1]["service"], "attribution");
  EXPECT_EQ(all[1]["name"], "register");
  EXPECT_EQ(all[1]["attributes"]["account"], sdk::Attribution::getDeviceId());
  EXPECT_EQ(store->getInt(AnalyticsImp::kZhuceComplete), 1);
}

TEST_F(AnalyticsTest, TheThresholdComesFromTheRemoteConfiguration) {
  RemoteConfig::setInstance(*RemoteConfig::parse(R"({"zhuce_level_count": 5})", "test"));
  PrefManager::setCurrentLevel(4);
  AnalyticsImp::zhuce();
  EXPECT_TRUE(analyticsLines().empty());
  PrefManager::setCurrentLevel(5);
  AnalyticsImp::zhuce();
  EXPECT_EQ(analyticsLines().size(), 2u);
}

TEST_F(AnalyticsTest, AStoredRegistrationIsNeverSentAgain) {
  // The flag alone must hold registration back, since index 10 is well past the threshold.
  store->setInt(AnalyticsImp::kZhuceComplete, 1);
  PrefManager::setCurrentLevel(10);
  AnalyticsImp::zhuce();
  EXPECT_TRUE(analyticsLines().empty());
}

TEST_F(AnalyticsTest, TheAttributionDeviceIdSurvivesARestart) {
  std::string id = sdk::Attribution::getDeviceId();
  EXPECT_EQ(id.size(), 36u);
  // Clears what is held in memory, so the same id can only come back from storage.
  sdk::Attribution::resetForTests();
  EXPECT_EQ(sdk::Attribution::getDeviceId(), id);
}

}  // namespace
