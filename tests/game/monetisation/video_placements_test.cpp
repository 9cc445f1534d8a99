// The screens' rewarded buttons through the real network: each plays a card and, when it has
// run out, its own listener pays its own reward.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "game/data/brush_manager.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/monetisation/tarn_video_btn.h"
#include "game/ui/dialogs/brush_ui_video_item.h"
#include "game/ui/dialogs/dialog_fail.h"
#include "game/ui/dialogs/dialog_pens.h"
#include "game/ui/dialogs/dialog_unlock_man.h"
#include "game/ui/dialogs/dialog_win.h"
#include "sdk/ads/ad_card.h"
#include "sdk/ads/ad_network.h"
#include "tests/game/ui/dialogs/screens_fixture.h"

namespace {

using game::test::ScreensTest;

// Each test enters a level with a video ready, presses one button, lets the card run out and then
// checks both the placement name and the reward. The names collect in `rewarded` in the order they
// arrive, so an extra or misplaced callback fails the comparison.
class VideoPlacementTest : public ScreensTest {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 5; ++n) addScreensLevel("Level" + std::to_string(n));
    sdk::AdNetworkOptions o;
    // A short countdown and short latencies keep the waits in framesUntil small.
    o.rewardedCountdown = 1;
    for (auto& f : o.formats) f.latency = 0.1;
    sdk::AdNetwork::install(engine, o);
  }
  // Enters the level at `index` and waits for a video, as the start-up's check() leaves it.
  void enterAt(int index) {
    // The stored index counts from zero and the scene names from one: enterAt(3) stores 3 and
    // loads Level4.
    PrefManager::setCurrentLevel(index);
    enter("Level" + std::to_string(index + 1));
    ads()->check();
    ASSERT_GT(framesUntil([&] { return ads()->isRewardVideoReady(); }), 0);
    ads()->onRewardVideoComplete.add(this, [this](std::string from) { rewarded.push_back(from); });
  }
  AdsManager* ads() { return AdsManager::Instance(); }
  bool cardShowing() { return !engine.findObjectsOfType<sdk::AdCard>().empty(); }
  // Presses the button and watches the card through to its end.
  void watch(eng::Button* b) {
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->isInteractable());
    b->press();
    ASSERT_TRUE(cardShowing());
    // The card holds the game at time scale 0, yet its countdown must still run out, so it cannot
    // depend on scaled time.
    EXPECT_EQ(engine.time().timeScale(), 0);
    ASSERT_GT(framesUntil([&] { return !cardShowing(); }), 0);
    frames(1);
    EXPECT_EQ(engine.time().timeScale(), 1);
  }
  // A missing path or component gives null, which watch() reports as a failed assertion before it
  // touches the button.
  eng::Button* buttonAt(Dialog* d, const std::string& path) {
    eng::GameObject* go = child(d, path);
    return go ? go->getComponent<eng::Button>() : nullptr;
  }
  std::vector<std::string> rewarded;
};

TEST_F(VideoPlacementTest, TheFailDialogsVideoSkipsTheLevel) {
  enterAt(3);
  gc()->onFail();
  // The dialog does not have to be up at once after the failure, so up to 300 frames are allowed.
  ASSERT_GT(framesUntil([&] { return dynamic_cast<DialogFail*>(top()) != nullptr; }, 300), 0);
  frames(30);
  watch(buttonAt(top(), "Panel/Skip"));
  EXPECT_EQ(rewarded, std::vector<std::string>{"failskiprv"});
  EXPECT_EQ(PrefManager::getCurrentLevel(), 4);
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level5"; }), 0);
}

TEST_F(VideoPlacementTest, TheWinDialogsVideoPaysTheMultipliedCoins) {
  enterAt(2);
  // Starting from zero makes the final balance equal to this win's payout.
  PrefManager::setcoin(0);
  gc()->bonusCoinCount = 15;
  gc()->onWin();
  frames(46);
  auto* w = dynamic_cast<DialogWin*>(top());
  ASSERT_TRUE(w);
  watch(w->adsBtn.get());
  // Copied before the wait for Level4, so the coin check does not read the dialog after the scene
  // has changed. With a factor of 3 the payout is 3 * (15 + 30) = 135.
  const int factor = w->adsMultFactor;
  EXPECT_GE(factor, 2);
  EXPECT_EQ(rewarded, std::vector<std::string>{"wincoinsmultiplierrv"});
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level4"; }), 0);
  EXPECT_EQ(PrefManager::getcoin(), factor * 45) << "(15 picked up + 30) x the pointer's factor";
}

TEST_F(VideoPlacementTest, TheSkinScreensVideosPayCoinsAndUnlockTheirHero) {
  const auto heroes = BrushManager::Instance().getAllProgressBrush();
  ASSERT_GE(heroes.size(), 2u);
  PrefManager::setProgressManIndex(1);
  PrefManager::setcoin(0);
  enterAt(1);
  auto* d = open<DialogPens>(DialogType::Skin);
  ASSERT_TRUE(d);
  frames(2);
  watch(buttonAt(d, "Panel/Tab1Content/SkinCoin"));
  frames(60);
  EXPECT_EQ(PrefManager::getcoin(), 300);

  // The first card used up the loaded video, so the second press has to wait for another one.
  ASSERT_GT(framesUntil([&] { return ads()->isRewardVideoReady(); }), 0);
  d->selectTab(false);
  frames(1);
  BrushUiVideoItem* item = nullptr;
  // Takes the first child that offers its hero for a video; children without the item component or
  // with another status are passed over.
  for (eng::Transform* c : d->group2->transform().children())
    if (auto* v = c->gameObject().getComponent<BrushUiVideoItem>();
        v && v->status == BrushUiVideoItem::STATUS_VIDEO && !item)
      item = v;
  ASSERT_TRUE(item);
  const std::string id = item->ID;
  // The item is clicked directly and not through a Button, so the steps of watch() are repeated
  // here.
  item->onClick();
  ASSERT_TRUE(cardShowing());
  ASSERT_GT(framesUntil([&] { return !cardShowing(); }), 0);
  frames(1);
  // Both videos belong to one enterAt(), so the coin placement is still in the list ahead of the
  // hero's.
  EXPECT_EQ(rewarded, (std::vector<std::string>{"skincoin", "unlockMan" + id}));
  EXPECT_EQ(PrefManager::getCurrentBrush(), id);
}

TEST_F(VideoPlacementTest, TheUnlockHeroDialogsVideoUnlocksItsHero) {
  const std::string id = BrushManager::Instance().getAllProgressBrush()[0];
  enterAt(2);
  auto* man = dynamic_cast<DialogUnlockMan*>(dialogs()->GetDialog(DialogType::unlockMan, ""));
  ASSERT_TRUE(man);
  // The hero is chosen between fetching the dialog and showing it, so the dialog opens already
  // knowing whom to unlock.
  man->manID = id;
  dialogs()->ShowDialog(man, DialogShow::OVER_CURRENT);
  frames(2);
  eng::GameObject* video = child(man, "Panel/Video");
  ASSERT_TRUE(video);
  ASSERT_TRUE(video->getComponent<TarnVideoBtn>());
  watch(video->getComponent<eng::Button>());
  // The prefix differs from the skin screen's "unlockMan", which keeps the two listeners apart for
  // the same hero.
  EXPECT_EQ(rewarded, std::vector<std::string>{"winUnlockMan" + id});
  const auto owned = PrefManager::getUnlockedProgressBrush();
  EXPECT_NE(std::find(owned.begin(), owned.end(), id), owned.end());
  EXPECT_EQ(PrefManager::getCurrentBrush(), id);
}

TEST_F(VideoPlacementTest, TheToolUnlockAndBonusDialogsCloseOnTheirOwnVideo) {
  enterAt(2);
  // The tool-unlock dialog from its shipped layout too.
  eng::GameObject* unlock =
      eng::instantiatePrefab(engine, "Dialog/DialogUnlock", &dialogs()->gameObject());
  ASSERT_TRUE(unlock);
  // Kept hidden until ShowDialog brings it up by type.
  unlock->setActive(false);
  // The slots are indexed by the dialog type's value, so this layout becomes the one shown for
  // Unlock.
  dialogs()->baseDialogs[static_cast<size_t>(DialogType::Unlock)].reset(
      unlock->getComponent<Dialog>());
  const struct {
    DialogType type;
    const char* button;
    const char* placement;
  } cases[] = {{DialogType::Unlock, "Panel/Video", "getskillrv"},
               {DialogType::Bonus, "Panel/Play", "bonusrv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placement);
    // The listener was added once, before the loop; without this the second case would see
    // "getskillrv" as well as "bonusrv".
    rewarded.clear();
    ASSERT_GT(framesUntil([&] { return ads()->isRewardVideoReady(); }), 0);
    dialogs()->ShowDialog(c.type, DialogShow::OVER_CURRENT, "");
    Dialog* d = top();
    ASSERT_TRUE(d);
    frames(2);
    watch(buttonAt(d, c.button));
    EXPECT_EQ(rewarded, std::vector<std::string>{c.placement});
    // Closing may take some time after the reward, so the dialog gets 60 frames to go.
    frames(60);
    EXPECT_FALSE(dialogs()->IsDialogShowing(c.type));
  }
}

}  // namespace
