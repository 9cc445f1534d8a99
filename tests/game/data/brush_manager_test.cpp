/*
 * Tests the brush catalogues and the rule that tells whether an ordinary brush is still locked.
 * Catalogue text is split into ids, the ids are held by one shared manager, and ownership is kept
 * apart from them as a dot-separated string in the preference store. The locked rule combines the
 * two by counting, so the tests change either the manager's list or the stored string and ask
 * again. The catalogue is read once, so a test that needs other assets must set the resource root
 * before its first call to Instance().
 */
#include "game/data/brush_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "tests/game/game_test.h"

namespace {

using Ids = std::vector<std::string>;

class BrushManagerTest : public game::test::GameTest {};

// The last line needs no line end. In the first case the blank line between 2 and 9 leaves no
// entry, so four ids come out in their original order.
TEST(BrushCatalogue, LinesEndAtCrLfOrCrLfAndEmptyLinesAreDropped) {
  const std::pair<const char*, Ids> cases[] = {
      {"1\r\n2\r\n\r\n9\n3", {"1", "2", "9", "3"}},
      {"1\n2\n9\n3\n", {"1", "2", "9", "3"}},
      {"1\r2\r\r9\r3\r", {"1", "2", "9", "3"}},
      {"\n\r\n1\n\n\n", {"1"}},
      {" 4 \n5\t\n", {" 4 ", "5\t"}},  // nothing is trimmed
      {"", {}},
      {"\r\n\r\n", {}},
  };
  for (const auto& [text, ids] : cases)
    EXPECT_EQ(BrushManager::parseCatalogue(text), ids) << testing::PrintToString(text);
}

// One set collects the ids of both lists, so an id that appears in each of them fails just like
// one repeated within a list.
TEST_F(BrushManagerTest, TheShippedCataloguesHoldDistinctIdsIncludingTheVipOne) {
  auto& m = BrushManager::Instance();
  Ids all = m.getAllBrush();
  Ids progress = m.getAllProgressBrush();
  EXPECT_GE(all.size(), 9u);
  EXPECT_GE(progress.size(), 6u);
  EXPECT_NE(std::find(all.begin(), all.end(), "9"), all.end());
  EXPECT_EQ(all.front(), "1") << "the brush owned from the start";
  std::set<std::string> seen;
  for (const auto& id : all) EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
  for (const auto& id : progress) EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
  // Owned ids are stored joined by dots, as in 1.9, so an id containing a dot would be read back
  // as two.
  for (const auto& id : seen) EXPECT_EQ(id.find('.'), std::string::npos) << id;
  EXPECT_EQ(engine.contentErrors(), 0);
}

TEST_F(BrushManagerTest, AMissingCatalogueIsAContentErrorAndLeavesItsListEmpty) {
  game::test::TempDir assets;
  assets.write("resources/ManOrder/ManOrder.txt", "1\n9\n");
  // Has to precede Instance(), which loads the catalogues; a later change of root would not be
  // seen.
  engine.resources().setRoot(assets.path().string());
  eng::LogCapture log;
  auto& m = BrushManager::Instance();
  EXPECT_EQ(m.getAllBrush(), (Ids{"1", "9"}));
  EXPECT_TRUE(m.getAllProgressBrush().empty());
  // One error for the one absent file. The other catalogue still loads, and the log names the
  // missing resource.
  EXPECT_EQ(engine.contentErrors(), 1);
  EXPECT_TRUE(log.contains("ManOrder/ManOrderProgress"));
  // An empty catalogue has nothing locked (no unsigned wrap-around).
  m.brushes.clear();
  EXPECT_FALSE(m.hasLockedNormalBrush());
}

// The rule compares the owned count, less one "9" if present, with the catalogue size less one.
// With four brushes the limit is 3: owning 1 or 2 leaves something locked, owning 3 does not.
TEST_F(BrushManagerTest, HasLockedNormalBrushComparesCountsWithoutTheVipBrush) {
  auto& m = BrushManager::Instance();
  m.brushes = {"1", "2", "3", "9"};
  EXPECT_TRUE(m.hasLockedNormalBrush()) << "owned 1 < 4 - 1";
  PrefManager::unlockBrush("2");
  EXPECT_TRUE(m.hasLockedNormalBrush());
  PrefManager::unlockBrush("3");
  EXPECT_FALSE(m.hasLockedNormalBrush());
  m.unlockVipMan();
  // Four are owned now, but one is the VIP brush, so the count is still 3 and 3 < 3 is false.
  EXPECT_FALSE(m.hasLockedNormalBrush()) << "the VIP brush does not count";
  // Only the first "9" is taken out; the rule counts, it does not compare ids.
  store->setString("unlockedBrushes", "1.9.9");
  // Three entries less one "9" count as 2, and 2 < 3.
  EXPECT_TRUE(m.hasLockedNormalBrush());
  store->setString("unlockedBrushes", "1.77");
  EXPECT_TRUE(m.hasLockedNormalBrush());
  store->setString("unlockedBrushes", "1.77.78");
  // Three entries with no "9" among them reach the limit of 3, although brushes 2 and 3 are not
  // owned.
  EXPECT_FALSE(m.hasLockedNormalBrush()) << "foreign ids count as ordinary brushes";
}

// The second unlock must change nothing: the event is raised once and the stored string holds a
// single 9 after the starting brush.
TEST_F(BrushManagerTest, TheVipBrushIsUnlockedOnlyThroughItsOperation) {
  auto& m = BrushManager::Instance();
  int unlocked = 0;
  MessageManager::instance().Subscribe(MessageManager::Event::BRUSH_UNLOCKED,
                                       MessageManager::funsig(&unlocked, [&] { ++unlocked; }));
  EXPECT_FALSE(m.isVipUnlocked());
  m.unlockVipMan();
  m.unlockVipMan();
  EXPECT_TRUE(m.isVipUnlocked());
  EXPECT_EQ(unlocked, 1);
  EXPECT_EQ(store->getString("unlockedBrushes"), "1.9");
}

// The first list is emptied and the second shortened by one. The manager's own lists must keep
// their sizes, so callers may alter what they receive.
TEST_F(BrushManagerTest, TheListsHandedOutAreCopies) {
  auto& m = BrushManager::Instance();
  Ids copy = m.getAllBrush();
  size_t n = copy.size();
  copy.clear();
  EXPECT_EQ(m.getAllBrush().size(), n);
  Ids progress = m.getAllProgressBrush();
  progress.pop_back();
  EXPECT_EQ(m.getAllProgressBrush().size(), progress.size() + 1);
}

// The added entry exists only in memory. Finding it again after another Instance() call shows that
// the file was not read a second time.
TEST_F(BrushManagerTest, TheCatalogueIsReadOnceForTheRun) {
  auto& m = BrushManager::Instance();
  m.brushes.push_back("extra");
  EXPECT_EQ(&BrushManager::Instance(), &m);
  EXPECT_EQ(BrushManager::Instance().getAllBrush().back(), "extra");
  EXPECT_FLOAT_EQ(BrushManager::progressManAddValue, 0.1f);
  // Compares the characters, since vipMan is a C string and a plain comparison would test
  // addresses.
  EXPECT_STREQ(BrushManager::vipMan, "9");
}

}  // namespace
