#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "engine/platform/app_info.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/button_video.h"
#include "game/ui/buttons/button_open_dialog.h"
#include "game/ui/buttons/button_shake.h"
#include "game/ui/buttons/button_toggle.h"
#include "game/ui/dialogs/dialog_fail.h"
#include "game/ui/dialogs/dialog_setting.h"
#include "game/ui/message_manager.h"
#include "tests/game/ui/dialogs/screens_fixture.h"

namespace {

using game::test::ScreensTest;

class SettingTest : public ScreensTest {
 protected:
  void SetUp() override {
    // The builder must be registered under the name before the scene of that name is entered.
    addScreensLevel("Level1");
    enter("Level1");
  }
};

// The object's address together with the handler identifies a subscription, so the same pair has
// to be given to Unsubscribe.
struct Counter {
  void hit() { ++n; }
  int n = 0;
};

TEST_F(SettingTest, AFreshInstallShowsMusicAndSoundOffAndTheClicksStoreAndPublish) {
  Counter music;
  MessageManager::instance().Subscribe(MessageManager::Event::MUSIC_STATUS_CHANGE, &music,
                                       &Counter::hit);
  auto* s = open<DialogSetting>(DialogType::setting);
  ASSERT_TRUE(s);
  frames(1);
  eng::Sprite* on = s->openSp.value.get();
  eng::Sprite* off = s->closeSp.value.get();
  // The two sprites must differ, or the picture checks below could not tell on from off.
  ASSERT_TRUE(on && off && on != off);
  // Pointers to the click handler and to the stored flag's getter let one loop test the four
  // switches; fresh is the value expected before the first click.
  struct Row {
    const char* name;
    eng::Image* img;
    void (DialogSetting::*click)();
    bool (*stored)();
    bool fresh;
  };
  const Row rows[] = {
      {"music", s->musicStatusImg.get(), &DialogSetting::onClickMusic,
       PrefManager::isBgMusiceEnable, false},
      {"sound", s->soundStatusImg.get(), &DialogSetting::onClickSound, PrefManager::isSoundEnable,
       false},
      {"vibrate", s->vibrateStatusImg.get(), &DialogSetting::onClickVibrate,
       PrefManager::isVibrateEnable, true},
      {"notification", s->notificationStatusImg.get(), &DialogSetting::onClickNotification,
       PrefManager::isNotificationEnable, true},
  };
  // Music goes from stored false with the off sprite to stored true with the on sprite, while
  // vibrate goes the other way. Each pass makes a single click, so the switches are left inverted
  // when the loop ends.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(r.img);
    EXPECT_EQ(r.stored(), r.fresh);
    EXPECT_EQ(r.img->sprite(), r.fresh ? on : off);
    (s->*r.click)();
    EXPECT_EQ(r.stored(), !r.fresh);
    EXPECT_EQ(r.img->sprite(), r.fresh ? off : on);
  }
  // Of the four clicks only the one on music counts here. The second music click turns it off
  // again and brings the count to 2, so turning off publishes just as turning on does.
  EXPECT_EQ(music.n, 1);
  s->onClickMusic();
  EXPECT_FALSE(PrefManager::isBgMusiceEnable());
  EXPECT_EQ(music.n, 2);
  // The counter is a local and the bus is shared, so the subscription has to go before the test
  // returns.
  MessageManager::instance().Unsubscribe(MessageManager::Event::MUSIC_STATUS_CHANGE, &music,
                                         &Counter::hit);
}

TEST_F(SettingTest, TheVersionLineIsTheLocalizedTextWithTheAppVersion) {
  auto* s = open<DialogSetting>(DialogType::setting);
  ASSERT_TRUE(s);
  frames(1);
  const std::string version = eng::AppInfo(engine.settings()).version();
  // With no version text the comparison below would accept the bare prefix.
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(s->versionTxt->text(), "版本号：" + version);
}

// The rows are the stored switches: a tap on the row or on the switch itself flips the stored
// setting and its picture; the language button names the language and stores it.
TEST_F(SettingTest, TheRowsAreTheStoredSwitchesAndTheLanguageButtonNamesTheLanguage) {
  Counter music;
  MessageManager::instance().Subscribe(MessageManager::Event::MUSIC_STATUS_CHANGE, &music,
                                       &Counter::hit);
  auto* s = open<DialogSetting>(DialogType::setting);
  ASSERT_TRUE(s);
  frames(1);
  eng::Sprite* on = s->openSp.value.get();
  struct Row {
    const char* path;
    bool (*stored)();
    bool fresh;
  };
  const Row rows[] = {{"Panel/Music", PrefManager::isBgMusiceEnable, false},
                      {"Panel/Sound", PrefManager::isSoundEnable, false},
                      {"Panel/Vibrate", PrefManager::isVibrateEnable, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    // The switch is a child of its row with a button of its own, so the row and the switch are two
    // separate ways to flip the same flag.
    eng::GameObject* sw = child(s, std::string(r.path) + "/Status");
    ASSERT_TRUE(sw && sw->getComponent<ButtonToggle>());
    auto* img = sw->getComponent<eng::Image>();
    EXPECT_EQ(img->sprite() == on, r.fresh);
    // Pressing the row and then the switch flips the flag twice. Music goes false, true, false, so
    // each row ends as it began and the next starts from its fresh value.
    child(s, r.path)->getComponent<eng::Button>()->press();
    EXPECT_EQ(r.stored(), !r.fresh);
    EXPECT_EQ(img->sprite() == on, !r.fresh);
    sw->getComponent<eng::Button>()->press();
    EXPECT_EQ(r.stored(), r.fresh);
    EXPECT_EQ(img->sprite() == on, r.fresh);
  }
  // One publish comes from the press on the music row and one from its switch; the sound and
  // vibrate presses add none.
  EXPECT_EQ(music.n, 2);
  MessageManager::instance().Unsubscribe(MessageManager::Event::MUSIC_STATUS_CHANGE, &music,
                                         &Counter::hit);

  eng::GameObject* lang = child(s, "Panel/Language");
  EXPECT_EQ(child(s, "Panel/Language/Name")->getComponent<eng::Text>()->text(), "中文");
  // The stored language is overwritten first, so the value read after the press is one that the
  // press wrote.
  PrefManager::setLocalization("");
  lang->getComponent<eng::Button>()->press();
  EXPECT_EQ(PrefManager::getLocalizetion(), "Chinese");
  EXPECT_EQ(child(s, "Panel/Language/Name")->getComponent<eng::Text>()->text(), "中文");

  child(s, "Panel/Close")->getComponent<eng::Button>()->press();
  frames(30);
  EXPECT_FALSE(dialogs()->IsDialogShowing());
}

// A dialog opened between frames (as a timer or a tap opens it) is drawn only once its
// first-frame hook has filled in its own figures; one shown again from the stack at once.
TEST_F(SettingTest, ADialogIsDrawnFromItsFirstFrameWithItsOwnFigures) {
  auto* s = open<DialogSetting>(DialogType::setting);
  ASSERT_TRUE(s && s->layer());
  EXPECT_FALSE(s->layer()->enabled()) << "would show the template's version line";
  frames(1);
  EXPECT_TRUE(s->layer()->enabled());
  EXPECT_EQ(s->versionTxt->text(), "版本号：" + eng::AppInfo(engine.settings()).version());
  // STACK keeps the setting dialog alive but inactive beneath the shop. Closing the shop brings it
  // back within the same call, which is why no frame is stepped before the checks that follow.
  dialogs()->ShowDialog(DialogType::shop, DialogShow::STACK, "");
  frames(1);
  EXPECT_FALSE(s->gameObject().activeSelf());
  dialogs()->CloseCurrentDialog();
  EXPECT_TRUE(s->gameObject().activeSelf());
  EXPECT_TRUE(s->layer()->enabled()) << "shown again as it was";
}

TEST_F(SettingTest, AnOpenButtonAtItsDefaultsReplacesTheCurrentDialogWithAnEmptyFrom) {
  eng::GameObject* go = engine.createObject("Open");
  go->addComponent<eng::Button>();
  auto* b = go->addComponent<ButtonOpenDialog>();
  // The test never sets showType, so this pins the default that the press below relies on.
  EXPECT_EQ(b->showType, DialogShow::REPLACE_CURRENT);
  b->type = DialogType::setting;
  dialogs()->ShowDialog(DialogType::Fail, DialogShow::OVER_CURRENT, "x");
  go->getComponent<eng::Button>()->press();
  ASSERT_TRUE(top());
  EXPECT_EQ(top()->dialogType, DialogType::setting);
  EXPECT_EQ(top()->from, "");
  // A count of one shows that nothing is left beneath the new dialog; the type check alone would
  // also pass if it had been opened on top.
  EXPECT_EQ(dialogs()->stackSize(), 1u) << "the fail dialog was replaced";
}

TEST_F(SettingTest, EveryKindOpensAndClosesOverTheCurrentDialogAndInItsPlace) {
  for (int k = 0; k < kDialogTypeCount; ++k) {
    const auto type = static_cast<DialogType>(k);
    // Fail is the base that the other kinds are opened over, so it is not tried over itself.
    if (type == DialogType::Loading || type == DialogType::Fail) continue;
    SCOPED_TRACE(dialogTypeName(type));
    dialogs()->ShowDialog(DialogType::Fail, DialogShow::OVER_CURRENT, "");
    Dialog* fail = top();
    ASSERT_TRUE(fail);
    dialogs()->ShowDialog(type, DialogShow::OVER_CURRENT, "");
    Dialog* d = top();
    ASSERT_TRUE(d && d->dialogType == type);
    // A dialog opened over another sorts ten above it, while one that takes its place inherits its
    // order, as checked further down.
    EXPECT_EQ(d->sortingOrder(), fail->sortingOrder() + 10);
    frames(20);
    d->Close();
    // The dialog below becomes current as soon as Close returns, before any frame has run.
    EXPECT_EQ(top(), fail) << "the one below is current again";
    frames(20);
    dialogs()->ShowDialog(type, DialogShow::REPLACE_CURRENT, "");
    ASSERT_TRUE(top() && top()->dialogType == type);
    EXPECT_EQ(top()->sortingOrder(), fail->sortingOrder());
    EXPECT_EQ(dialogs()->stackSize(), 1u);
    frames(20);
    dialogs()->CloseCurrentDialog();
    frames(20);
    // The stack has to be empty here, since each pass opens its own fail dialog and counts on
    // exactly one entry after the replacement.
    EXPECT_FALSE(dialogs()->IsDialogShowing());
  }
  // The count is read once after the loop, so a content error in any pass fails the test.
  EXPECT_EQ(engine.contentErrors(), 0);
}

// A button's label broken over two lines reads as a glitch ("视频加载" / "中…"): every
// label inside a button of every dialog, its hidden states included (a video button's
// loading face), lays out on one line unless its text breaks the line itself; and no text
// of any dialog loses lines to its box.
TEST_F(SettingTest, EveryDialogsTextIsWholeAndItsButtonLabelsFitOnOneLine) {
  auto insideButton = [](eng::Text* t, Dialog* d) {
    for (eng::Transform* p = t->transform().parent(); p && p != &d->transform(); p = p->parent())
      if (p->gameObject().getComponent<eng::Button>()) return true;
    return false;
  };
  int checked = 0;
  for (int k = 0; k < kDialogTypeCount; ++k) {
    const auto type = static_cast<DialogType>(k);
    if (type == DialogType::Loading) continue;
    SCOPED_TRACE(dialogTypeName(type));
    dialogs()->ShowDialog(type, DialogShow::REPLACE_CURRENT, "");
    Dialog* d = top();
    ASSERT_TRUE(d && d->dialogType == type);
    frames(2);
    for (eng::Text* t : d->gameObject().getComponentsInChildren<eng::Text>(true)) {
      EXPECT_FALSE(t->layout().truncated) << t->gameObject().name() << ": " << t->text();
      if (!insideButton(t, d) || t->text().find('\n') != std::string::npos) continue;
      ++checked;
      EXPECT_LE(t->lines().size(), 1u) << t->gameObject().name() << ": " << t->text();
    }
  }
  EXPECT_GT(checked, 20);
}

// Once every delayed button is up (close buttons after 2 s, "next" after 2.5 s), the buttons
// inside a dialog's panel keep clear of each other and of the panel's edge; a button
// squeezed against the border reads as cut off.
TEST_F(SettingTest, EveryDialogsButtonsKeepAMarginInsideItsPanel) {
  constexpr float kMargin = 20;
  auto inside = [](const eng::Rect& in, const eng::Rect& out) {
    return in.x >= out.x && in.y >= out.y && in.x + in.width <= out.x + out.width &&
           in.y + in.height <= out.y + out.height;
  };
  auto apart = [&](const eng::Rect& a, const eng::Rect& b) {
    return a.x + a.width + kMargin <= b.x || b.x + b.width + kMargin <= a.x ||
           a.y + a.height + kMargin <= b.y || b.y + b.height + kMargin <= a.y;
  };
  int checked = 0;
  for (int k = 0; k < kDialogTypeCount; ++k) {
    const auto type = static_cast<DialogType>(k);
    if (type == DialogType::Loading || type == DialogType::DebugWindow) continue;
    SCOPED_TRACE(dialogTypeName(type));
    dialogs()->ShowDialog(type, DialogShow::REPLACE_CURRENT, "");
    Dialog* d = top();
    ASSERT_TRUE(d && d->dialogType == type);
    frames(60 * 3);
    eng::GameObject* panel = child(d, "Panel");
    ASSERT_TRUE(panel);
    const eng::Rect box = eng::RectTransform::ensure(*panel).worldRect();
    std::vector<std::pair<std::string, eng::Rect>> buttons;
    for (eng::Button* b : panel->getComponentsInChildren<eng::Button>()) {
      const eng::Rect r = eng::RectTransform::ensure(b->gameObject()).worldRect();
      if (inside(r, box)) buttons.emplace_back(b->gameObject().name(), r);
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto& [name, r] = buttons[i];
      ++checked;
      EXPECT_GE(r.x - box.x, kMargin) << name;
      EXPECT_GE(r.y - box.y, kMargin) << name << " sits on the panel's lower edge";
      EXPECT_GE(box.x + box.width - r.x - r.width, kMargin) << name;
      EXPECT_GE(box.y + box.height - r.y - r.height, kMargin) << name;
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const eng::Rect& o = buttons[j].second;
        if (inside(r, o) || inside(o, r)) continue;  // a switch on its row
        EXPECT_TRUE(apart(r, o)) << name << " crowds " << buttons[j].first;
      }
    }
  }
  EXPECT_GT(checked, 15);
}

class VideoButtonTest : public ScreensTest {
 protected:
  // The fields are filled before any frame runs. Callers step a frame before they read the button
  // state or which of the two children is active.
  ButtonVideo* make(const std::string& placement) {
    eng::GameObject* go = engine.createObject("Video");
    go->addComponent<eng::Button>();
    eng::GameObject* loading = engine.createObject("Loading", go);
    eng::GameObject* content = engine.createObject("Content", go);
    auto* v = go->addComponent<ButtonVideo>();
    v->VideoFrom = placement;
    v->loading.reset(loading);
    v->content.reset(content);
    return v;
  }
};

TEST_F(VideoButtonTest, EachButtonIsRewardedOncePerVideoOfItsOwnPlacement) {
  addScreensLevel("Level1");
  enter("Level1");
  ButtonVideo* a = make("bonusrv");
  ButtonVideo* b = make("bonusrv");
  ButtonVideo* other = make("failskiprv");
  frames(1);
  EXPECT_FALSE(a->btn->interactable()) << "no video ready";
  EXPECT_TRUE(a->loading->activeSelf());
  EXPECT_FALSE(a->content->activeSelf());
  // Placements match exactly: the trailing space and the capital letter make the next two raises
  // different placements. Three raises therefore give a and b one reward each, though they share a
  // placement, and give the third button none.
  reward("bonusrv");
  reward("bonusrv ");
  reward("Bonusrv");
  EXPECT_EQ(a->rewardedCount, 1);
  EXPECT_EQ(b->rewardedCount, 1);
  EXPECT_EQ(other->rewardedCount, 0);
  // A close of any placement refreshes every button.
  other->content->setActive(true);
  // This button has another placement and its content was just switched on by hand, so finding it
  // off again shows that the close reached it.
  AdsManager::Instance()->onRewardVideoClose.raise("bonusrv");
  EXPECT_FALSE(other->content->activeSelf());
}

TEST_F(VideoButtonTest, TheFailDialogsSkipButtonCarriesItsPlacement) {
  addScreensLevel("Level1");
  enter("Level1");
  auto* f = open<DialogFail>(DialogType::Fail);
  ASSERT_TRUE(f);
  eng::GameObject* skip = child(f, "Panel/Skip");
  ASSERT_TRUE(skip);
  ASSERT_TRUE(skip->getComponent<ButtonVideo>());
  // Rewards are matched by the exact placement text, so the button and the dialog's constant must
  // agree to the letter.
  EXPECT_EQ(skip->getComponent<ButtonVideo>()->VideoFrom, DialogFail::kVideoFrom);
}

TEST_F(VideoButtonTest, APulseStartsAfterItsDelayAndRepeatsEvery2267MsOfRealTime) {
  addScreensLevel("Level1");
  enter("Level1");
  auto* shake = engine.createObject("Pulse")->addComponent<ButtonShake>();
  shake->delay = 1;
  engine.time().setTimeScale(0);  // real time: the frozen game does not stop it
  frames(1);
  // At 60 frames a second the one-second delay ends near frame 61. After these 60 frames there is
  // no pulse yet, and two frames later there is one.
  frames(59);
  EXPECT_EQ(shake->pulses, 0);
  frames(2);
  EXPECT_EQ(shake->pulses, 1);
  frames(4);
  EXPECT_LT(shake->transform().localScale().x, 0.95f) << "squeezed";
  // This reaches frame 192 and the last ten reach 202, so the two counts stand on either side of
  // the second start: 61 plus 2.267 times 60 is about 197.
  frames(126);  // the next starts 2.267 s after the first, near frame 197
  EXPECT_EQ(shake->pulses, 1);
  EXPECT_FLOAT_EQ(shake->transform().localScale().x, 1.0f) << "settled";
  frames(10);
  EXPECT_EQ(shake->pulses, 2);
}

}  // namespace
