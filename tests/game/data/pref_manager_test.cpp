/*
 * Pins down what PrefManager reads from and writes to the stored settings: defaults, key names,
 * value types, the encoding of id lists and the message each setter publishes. The tests reach the
 * same data from two sides, through PrefManager's static methods and through the fixture's raw
 * store, so a renamed key shows up even when getter and setter still agree. BusRecorder notes
 * published messages as plain numbers, which are positions in MessageManager::Event, so reordering
 * that enum breaks the expectations. The fixture fixes the clock, and tests move it by hand to
 * cross days.
 */
#include "game/data/pref_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "game/data/util.h"
#include "tests/game/game_test.h"

namespace {

using game::test::GameTest;
using E = MessageManager::Event;
using Ids = std::vector<std::string>;

// Counts what the bus carries while it lives.
class BusRecorder {
 public:
  // Subscribes one lambda for each event below MAX. Each captures its own i by value, so events
  // holds the event numbers in the order they were published.
  BusRecorder() {
    for (int i = 0; i < static_cast<int>(E::MAX); ++i)
      MessageManager::instance().Subscribe(
          static_cast<E>(i), MessageManager::funsig(this, [this, i] { events.push_back(i); }));
  }
  // The lambda passed here is not the one that was subscribed, so removal has to go by the owner
  // pointer and the event. Without this step the bus would keep callbacks that write into a dead
  // recorder.
  ~BusRecorder() {
    for (int i = 0; i < static_cast<int>(E::MAX); ++i)
      MessageManager::instance().Unsubscribe(static_cast<E>(i),
                                             MessageManager::funsig(this, [] {}));
  }
  // Numbers of the events seen so far, oldest first; tests clear it between steps.
  std::vector<int> events;
};

class PrefManagerTest : public GameTest {};

TEST_F(PrefManagerTest, AFreshInstallReadsTheDefaults) {
  EXPECT_EQ(PrefManager::getCurrentLevel(), 0);
  EXPECT_EQ(PrefManager::getCurrentBonusLevel(), 0);
  EXPECT_EQ(PrefManager::getcoin(), 0);
  EXPECT_EQ(PrefManager::getCurrentBrush(), "1");
  EXPECT_EQ(PrefManager::getUnlockedBrush(), Ids{"1"});
  EXPECT_EQ(PrefManager::getUnlockedProgressBrush(), Ids{"1"});
  EXPECT_EQ(PrefManager::getProgressManIndex(), 0);
  EXPECT_EQ(PrefManager::getProgressManValue(), 0.0f);
  EXPECT_FALSE(PrefManager::isHandScaleUnlocked());
  EXPECT_FALSE(PrefManager::isHandIceUnlocked());
  EXPECT_FALSE(PrefManager::isHandDrawUnlocked());
  EXPECT_FALSE(PrefManager::isIAPPackPurchased());
  EXPECT_EQ(PrefManager::getFreeGiftClaimTime(), 0);
  EXPECT_FALSE(PrefManager::isFreeGiftFirstClaimed());
  EXPECT_EQ(PrefManager::getLastPromotionShowTime(), 0);
  EXPECT_FALSE(PrefManager::isBgMusiceEnable());
  EXPECT_FALSE(PrefManager::isSoundEnable());
  EXPECT_TRUE(PrefManager::isVibrateEnable());
  EXPECT_TRUE(PrefManager::isNotificationEnable());
  EXPECT_EQ(PrefManager::getLocalizetion(), "");
  // 2026-03-06 is day 20518 since 1970-01-01.
  EXPECT_EQ(PrefManager::getUserInstallTime(), 20518);
  // With no stored day the getter answers with today's day number, and it must not save that
  // answer, or merely reading would fix the install day.
  EXPECT_FALSE(store->hasKey("UserInstallTime")) << "reading stores nothing";
}

// One day after the fixture's day 20518 the unrecorded value has moved to 20519. Once the setter
// has stored it, three more days bring today to 20522, but the reading stays at 20519.
TEST_F(PrefManagerTest, TheInstallDayIsTodayUntilItIsRecorded) {
  eng::Clock::advance(eng::kMillisPerDay);
  EXPECT_EQ(PrefManager::getUserInstallTime(), 20519);
  PrefManager::setUserInstallTime();
  eng::Clock::advance(3 * eng::kMillisPerDay);
  EXPECT_EQ(PrefManager::getUserInstallTime(), 20519);
  EXPECT_EQ(store->getInt("UserInstallTime"), 20519);
}

// A text with n dots gives n + 1 pieces. "1..5" has two dots and so three pieces, the middle one
// empty, and an empty text gives one empty piece, not an empty list.
TEST_F(PrefManagerTest, IdListsSplitAtEveryDotKeepingEmptyPieces) {
  const std::map<std::string, Ids> cases = {
      {"1", {"1"}},    {"1.4.2", {"1", "4", "2"}}, {"1..5", {"1", "", "5"}},    {"", {""}},
      {".", {"", ""}}, {"1.", {"1", ""}},          {"10.ab c", {"10", "ab c"}},
  };
  for (const auto& [stored, ids] : cases) {
    SCOPED_TRACE(stored);
    // The texts go straight into the store because unlockBrush could not produce several of them.
    store->setString("unlockedBrushes", stored);
    store->setString("unlockedProgressBrushes", stored);
    EXPECT_EQ(PrefManager::getUnlockedBrush(), ids);
    EXPECT_EQ(PrefManager::getUnlockedProgressBrush(), ids);
  }
}

// Lets one test body run against both brush lists. Plain function pointers are enough because the
// PrefManager methods are static.
struct ListCase {
  const char* key;
  void (*add)(const std::string&);
  Ids (*get)();
};
const ListCase kLists[] = {
    {"unlockedBrushes", PrefManager::unlockBrush, PrefManager::getUnlockedBrush},
    {"unlockedProgressBrushes", PrefManager::unlockProgressBrush,
     PrefManager::getUnlockedProgressBrush},
};

TEST_F(PrefManagerTest, AddingAnIdStoresOldStringDotIdAndPublishesOnlyWhenNew) {
  for (const auto& list : kLists) {
    SCOPED_TRACE(list.key);
    BusRecorder bus;
    // The list starts as the default "1", so adding 4 and then 2 stores "1.4.2", in order of
    // adding and unsorted. Each addition publishes event 3.
    list.add("4");
    list.add("2");
    EXPECT_EQ(store->getString(list.key), "1.4.2");
    EXPECT_EQ(list.get(), (Ids{"1", "4", "2"}));
    EXPECT_EQ(bus.events, (std::vector<int>{3, 3}));
    bus.events.clear();
    // Neither a repeated id nor the default id "1" changes the text, and no message goes out for
    // them.
    list.add("4");
    list.add("1");
    EXPECT_EQ(store->getString(list.key), "1.4.2");
    EXPECT_TRUE(bus.events.empty());
    // Exact, case-sensitive comparison.
    list.add("42");
    // "42" must be accepted although "4" and "2" are present: whole pieces are compared, not parts
    // of the text.
    EXPECT_EQ(store->getString(list.key), "1.4.2.42");
  }
  // The lists are separate.
  EXPECT_EQ(PrefManager::getCurrentBrush(), "1");
}

// Splitting "1..5" yields an empty piece, so the empty id is found in the list and handled like
// any other duplicate: no write and no message.
TEST_F(PrefManagerTest, AnEmptyPieceCountsAsAnIdAlreadyOwned) {
  store->setString("unlockedBrushes", "1..5");
  BusRecorder bus;
  PrefManager::unlockBrush("");
  EXPECT_EQ(store->getString("unlockedBrushes"), "1..5");
  EXPECT_TRUE(bus.events.empty());
}

// Stored as it is, "4.5" would split into the ids 4 and 5. The list keeps its default and the
// refused id is named in the log.
TEST_F(PrefManagerTest, AnIdWithADotIsRefusedBecauseItWouldReadBackAsOtherIds) {
  BusRecorder bus;
  eng::LogCapture log;
  PrefManager::unlockBrush("4.5");
  EXPECT_EQ(PrefManager::getUnlockedBrush(), Ids{"1"});
  EXPECT_TRUE(bus.events.empty());
  EXPECT_TRUE(log.contains("4.5"));
}

// Runs each setter once and compares the events it causes, so a setter that starts or stops
// publishing fails under its own name. The cases share one store and run in order: the second
// setcoin writes the 10 that is already there and still publishes, and setCurrentBrush publishes
// although "1" is the default.
TEST_F(PrefManagerTest, OnlyTheMusicSoundCoinAndBrushSettersPublish) {
  struct Case {
    const char* name;
    std::function<void()> set;
    std::vector<int> events;
  };
  const Case cases[] = {
      {"setBgMusiceEnable", [] { PrefManager::setBgMusiceEnable(true); }, {0}},
      {"setSoundEnable", [] { PrefManager::setSoundEnable(false); }, {1}},
      {"setcoin", [] { PrefManager::setcoin(10); }, {2}},
      {"setcoin unchanged", [] { PrefManager::setcoin(10); }, {2}},
      {"setCurrentBrush", [] { PrefManager::setCurrentBrush("1"); }, {4}},
      {"unlockBrush", [] { PrefManager::unlockBrush("3"); }, {3}},
      {"unlockProgressBrush", [] { PrefManager::unlockProgressBrush("11"); }, {3}},
      {"setNotificationEnable", [] { PrefManager::setNotificationEnable(false); }, {}},
      {"setVibrateEnable", [] { PrefManager::setVibrateEnable(false); }, {}},
      {"setCurrentLevel", [] { PrefManager::setCurrentLevel(3); }, {}},
      {"setCurrentBonusLevel", [] { PrefManager::setCurrentBonusLevel(3); }, {}},
      {"setHandScaleUnlock", [] { PrefManager::setHandScaleUnlock(); }, {}},
      {"setHandIceUnlock", [] { PrefManager::setHandIceUnlock(); }, {}},
      {"setHandDrawUnlock", [] { PrefManager::setHandDrawUnlock(); }, {}},
      {"setProgressManIndex", [] { PrefManager::setProgressManIndex(1); }, {}},
      {"setProgressManValue", [] { PrefManager::setProgressManValue(0.3f); }, {}},
      {"setIAPPackPurchased", [] { PrefManager::setIAPPackPurchased(); }, {}},
      {"setFreeGiftClaimTime", [] { PrefManager::setFreeGiftClaimTime(); }, {}},
      {"setFreeGiftFirstClaimed", [] { PrefManager::setFreeGiftFirstClaimed(); }, {}},
      {"setUserInstallTime", [] { PrefManager::setUserInstallTime(); }, {}},
      {"setLastPromotionShowTime", [] { PrefManager::setLastPromotionShowTime(); }, {}},
      {"setLocalization", [] { PrefManager::setLocalization("Chinese"); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case keeps the messages of one setter out of the next comparison.
    BusRecorder bus;
    c.set();
    EXPECT_EQ(bus.events, c.events);
  }
}

// Reads the balance inside the callback, which gives the new value only if the setter stores
// before it publishes.
struct CoinReader {
  std::vector<int> seen;
  void onCoin() { seen.push_back(PrefManager::getcoin()); }
};

TEST_F(PrefManagerTest, AListenerReadingBackSeesTheNewValue) {
  CoinReader reader;
  MessageManager::instance().Subscribe(E::COIN_UPDATE, &reader, &CoinReader::onCoin);
  PrefManager::setcoin(250);
  PrefManager::setcoin(-5);
  EXPECT_EQ(reader.seen, (std::vector<int>{250, -5})) << "no correction of a negative balance";
}

TEST_F(PrefManagerTest, FlagsAreStoredAsOneAndZero) {
  PrefManager::setVibrateEnable(false);
  PrefManager::setNotificationEnable(true);
  PrefManager::setBgMusiceEnable(true);
  PrefManager::setSoundEnable(false);
  PrefManager::setHandIceUnlock();
  // The fallback of -1 tells a stored 0 apart from a key that was never written.
  EXPECT_EQ(store->getInt("VibrateEnable", -1), 0);
  EXPECT_EQ(store->getInt("NotificationEnable", -1), 1);
  EXPECT_EQ(store->getInt("BgMusiceEnable", -1), 1);
  EXPECT_EQ(store->getInt("SoundEnable", -1), 0);
  EXPECT_EQ(store->getInt("handIceUnlocked", -1), 1);
  EXPECT_FALSE(PrefManager::isVibrateEnable());
  EXPECT_TRUE(PrefManager::isBgMusiceEnable());

  // Other stored integers: only the sound flag reads "not 0" as on.
  store->setInt("VibrateEnable", 2);
  store->setInt("SoundEnable", 2);
  store->setInt("handScaleUnlocked", 7);
  EXPECT_FALSE(PrefManager::isVibrateEnable());
  EXPECT_TRUE(PrefManager::isSoundEnable());
  EXPECT_FALSE(PrefManager::isHandScaleUnlocked());
}

TEST_F(PrefManagerTest, TimeSettersStoreLocalSecondsAndDays) {
  PrefManager::setFreeGiftClaimTime();
  PrefManager::setLastPromotionShowTime();
  // 2026-03-06 12:00:00 local (UTC+8).
  EXPECT_EQ(PrefManager::getFreeGiftClaimTime(), 1772798400);
  EXPECT_EQ(PrefManager::getFreeGiftClaimTime(), Util::GetCurrentTime());
  // 1772798400 / 86400 is 20518.5, and only the whole days are kept.
  EXPECT_EQ(PrefManager::getLastPromotionShowTime(), 20518);
  // Seconds still fit an int here, as 1772798400 lies below 2147483647; milliseconds would not.
  EXPECT_EQ(store->typeOf("FreeGiftClaimTime"), eng::StoredType::Int);
}

// The keys mix several spelling styles and have to stay that way: after a rename, values saved
// under the old key would no longer be found and players would fall back to the defaults.
TEST_F(PrefManagerTest, EveryKeyKeepsItsTypeAndSpelling) {
  PrefManager::setCurrentLevel(12);
  PrefManager::setCurrentBonusLevel(2);
  PrefManager::setcoin(900);
  PrefManager::setCurrentBrush("7");
  PrefManager::setProgressManIndex(3);
  PrefManager::setProgressManValue(0.3f);
  PrefManager::setIAPPackPurchased();
  PrefManager::setFreeGiftFirstClaimed();
  PrefManager::setLocalization("Chinese");
  using T = eng::StoredType;
  const std::map<std::string, T> types = {
      {"current_level", T::Int},
      {"currentBonuslevel", T::Int},
      {"coin", T::Int},
      {"current_brush", T::String},
      {"progressManIndex", T::Int},
      {"progressManValue", T::Float},
      {"IAPPackPurchased", T::Int},
      {"FreeGiftFirstClaimed", T::Int},
      {"Localization_lan", T::String},
  };
  for (const auto& [key, type] : types) EXPECT_EQ(store->typeOf(key), type) << key;
  // Reading everything back after all the writes also shows that no two of these setters share a
  // key.
  EXPECT_EQ(PrefManager::getCurrentLevel(), 12);
  EXPECT_EQ(PrefManager::getCurrentBonusLevel(), 2);
  EXPECT_EQ(PrefManager::getCurrentBrush(), "7");
  EXPECT_EQ(PrefManager::getProgressManIndex(), 3);
  EXPECT_FLOAT_EQ(PrefManager::getProgressManValue(), 0.3f);
  EXPECT_TRUE(PrefManager::isIAPPackPurchased());
  EXPECT_TRUE(PrefManager::isFreeGiftFirstClaimed());
  EXPECT_EQ(PrefManager::getLocalizetion(), "Chinese");
}

}  // namespace
