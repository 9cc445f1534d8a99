/*
 * Drives the dialog controller through opening, stacking, replacing and closing dialogs, and
 * checks the stack, the sorting orders, the events and the moment a closed dialog is destroyed.
 * The fixture builds a scene from a controller and four templates, then counts opened and closed
 * events. The tests step frames by hand, because a dialog at rest plays a hide clip before it goes
 * while one still in its show animation goes at once. Most tests therefore let the dialogs settle
 * before they close or replace one.
 */
#include "game/ui/dialog_controller.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

#include "tests/game/level_play/level_fixture.h"

namespace {

using game::test::LevelTest;

// A scene with only the dialog controller and plain dialog templates of three kinds.
class DialogTest : public LevelTest {
 protected:
  // The builder is registered before the scene is entered, because entering runs it. The listeners
  // come last, as they need the controller that the scene creates.
  DialogTest() {
    scenes->builders["Dialogs"] = [this](eng::Engine& e) {
      eng::GameObject* dcObj = e.createObject("DialogController");
      auto* dc = dcObj->addComponent<DialogController>();
      // Templates are looked up by dialog type, so the list gets a slot for each type; those not
      // filled below stay empty, which the missing-template test relies on.
      dc->baseDialogs.resize(kDialogTypeCount);
      for (DialogType t :
           {DialogType::shop, DialogType::setting, DialogType::Skin, DialogType::promotion})
        dc->baseDialogs[static_cast<size_t>(t)].reset(
            dialogTemplate(e, dcObj, t)->getComponent<Dialog>());
    };
    addEmptyScene("Other");
    enter("Dialogs");
    dialogs()->onDialogsOpened.add(this, [this] { ++opened; });
    dialogs()->onDialogsClosed.add(this, [this] { ++closed; });
  }
  // Returns whatever is on top after the request. If the controller rejects it, that is the dialog
  // that was there before, or null.
  Dialog* open(DialogType t, DialogShow o = DialogShow::OVER_CURRENT) {
    dialogs()->ShowDialog(t, o, "");
    return top();
  }
  // Lets show animations finish, so dialogs rest in Idle.
  void settle() { frames(20); }
  // The search includes inactive objects and so finds the four templates as well; subtracting them
  // leaves the opened copies.
  int liveDialogs() { return static_cast<int>(engine.findObjectsOfType<Dialog>(true).size()) - 4; }

  int opened = 0;
  int closed = 0;
};

TEST_F(DialogTest, EachOptionAgainstEachSituation) {
  enum class Situation { Empty, OtherKindOnTop, SameKindOnTop };
  struct Case {
    DialogShow option;
    Situation situation;
    bool newShown;     // the new dialog became current
    size_t stack;      // dialogs on the stack afterwards
    bool oldVisible;   // the dialog that was on top is still there and active
    int orderOffset;   // new dialog's order minus the old one's (when shown over one)
    int openedEvents;  // onDialogsOpened raised by the call
    int closedEvents;  // onDialogsClosed raised by the call
  };
  using S = Situation;
  using O = DialogShow;
  // One row per combination. The replace row over another kind raises both events, since closing
  // the lone dialog empties the stack before the new one opens; stacking or covering empties
  // nothing and raises no closed event. A second dialog of the kind already on top is refused
  // under the three options tried.
  const Case cases[] = {
      {O::DONT_SHOW_IF_OTHERS_SHOWING, S::Empty, true, 1, false, 0, 1, 0},
      {O::DONT_SHOW_IF_OTHERS_SHOWING, S::OtherKindOnTop, false, 1, true, 0, 0, 0},
      {O::REPLACE_CURRENT, S::Empty, true, 1, false, 0, 1, 0},
      {O::REPLACE_CURRENT, S::OtherKindOnTop, true, 1, false, 0, 1, 1},
      {O::STACK, S::Empty, true, 1, false, 0, 1, 0},
      {O::STACK, S::OtherKindOnTop, true, 2, false, 0, 1, 0},
      {O::OVER_CURRENT, S::Empty, true, 1, false, 0, 1, 0},
      {O::OVER_CURRENT, S::OtherKindOnTop, true, 2, true, 10, 1, 0},
      {O::OVER_CURRENT, S::SameKindOnTop, false, 1, true, 0, 0, 0},
      {O::STACK, S::SameKindOnTop, false, 1, true, 0, 0, 0},
      {O::REPLACE_CURRENT, S::SameKindOnTop, false, 1, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << static_cast<int>(c.option) << " situation "
                                    << static_cast<int>(c.situation));
    // Reloading gives each row a new controller with an empty stack, so the listeners have to be
    // added again.
    ASSERT_TRUE(engine.scenes().loadSceneNow("Dialogs"));
    frames(1);
    opened = closed = 0;
    dialogs()->onDialogsOpened.add(this, [this] { ++opened; });
    dialogs()->onDialogsClosed.add(this, [this] { ++closed; });
    Dialog* old = nullptr;
    if (c.situation != S::Empty) {
      old = open(DialogType::shop);
      // Without this the old dialog would still be in its show animation, and a replacement would
      // destroy it at once, before its sorting order is read below.
      settle();
    }
    // The raw pointer is no use once the dialog is destroyed; this reference then tests false.
    const eng::Ref<Dialog> oldRef(old);
    const int before = liveDialogs();
    // Opening the old dialog raised an event too, so the counters restart just before the call
    // under test.
    opened = closed = 0;
    DialogType kind = c.situation == S::SameKindOnTop ? DialogType::shop : DialogType::setting;
    dialogs()->ShowDialog(kind, c.option, "from-test");
    Dialog* now = top();
    // For a refused request the top is still the old dialog, so the comparison gives false.
    EXPECT_EQ(now != old, c.newShown);
    EXPECT_EQ(dialogs()->stackSize(), c.stack);
    EXPECT_EQ(opened, c.openedEvents);
    EXPECT_EQ(closed, c.closedEvents);
    if (c.newShown) {
      ASSERT_TRUE(now);
      EXPECT_EQ(now->dialogType, kind);
      EXPECT_EQ(now->from, "from-test");
      EXPECT_TRUE(now->gameObject().activeSelf());
    }
    // The order is compared for replacing, where the new dialog takes over the old one's order
    // (offset 0), and for covering, where it goes 10 higher. Stacking is left out because the old
    // dialog is hidden.
    if (old && c.newShown && c.option != O::STACK) {
      EXPECT_EQ(now->sortingOrder() - old->sortingOrder(), c.orderOffset);
    }
    frames(25);  // a replaced dialog has played its hide clip
    if (old) {
      // False covers two outcomes: a replaced dialog is destroyed, a stacked one still exists but
      // is inactive.
      EXPECT_EQ(oldRef && oldRef->gameObject().activeSelf(), c.oldVisible);
    }
    if (!c.newShown) {
      EXPECT_EQ(liveDialogs(), before) << "the rejected copy is gone";
    }
  }
}

TEST_F(DialogTest, OverCurrentStacksTenOrdersApartAndClosingTheTopBringsBackTheOneBelow) {
  Dialog* a = open(DialogType::shop);
  const int n = a->sortingOrder();
  Dialog* b = open(DialogType::setting);
  Dialog* c = open(DialogType::Skin);
  eng::Ref<Dialog> d(open(DialogType::promotion));
  EXPECT_EQ(b->sortingOrder(), n + 10);
  EXPECT_EQ(c->sortingOrder(), n + 20);
  EXPECT_EQ(d->sortingOrder(), n + 30);
  settle();
  // The closed dialog leaves the stack immediately, although its object lives on until the hide
  // clip ends.
  d->Close();
  EXPECT_EQ(top(), c);
  EXPECT_TRUE(d) << "still animating out";
  frames(25);
  EXPECT_FALSE(d);
  // Three dialogs are still open, and the closed event waits for the last one.
  EXPECT_EQ(closed, 0);
}

TEST_F(DialogTest, AStackedDialogComesBackWithoutItsShowAnimation) {
  Dialog* a = open(DialogType::shop);
  settle();
  Dialog* b = open(DialogType::setting, DialogShow::STACK);
  EXPECT_FALSE(a->gameObject().activeSelf());
  settle();
  // Counting starts here, so the one opened event below comes from the first dialog's return and
  // not from the two requests above.
  opened = closed = 0;
  b->Close();
  EXPECT_EQ(top(), a);
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_EQ(a->anim->currentStateName(), "Idle") << "no second show animation";
  EXPECT_FALSE(a->anim->isTriggerSet("show"));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 0);
}

TEST_F(DialogTest, ReplacingTheTopOfAStackShowsTheOneBelowThenPutsTheNewOneOverIt) {
  Dialog* a = open(DialogType::shop);
  settle();
  Dialog* b = open(DialogType::setting, DialogShow::STACK);
  // An offset of 5 is one the controller does not hand out itself, so an equal order below shows
  // that the new dialog took it from the one it replaced.
  b->setSortingOrder(a->sortingOrder() + 5);
  settle();
  Dialog* c = open(DialogType::Skin, DialogShow::REPLACE_CURRENT);
  EXPECT_EQ(top(), c);
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_EQ(c->sortingOrder(), b->sortingOrder());
  // The bottom dialog and the newcomer; the replaced one no longer counts even while it hides.
  EXPECT_EQ(dialogs()->stackSize(), 2u);
}

TEST_F(DialogTest, TheBackKeyClosesOnlyTheTopDialogAndOnlyWhenItAllows) {
  Dialog* a = open(DialogType::shop);
  eng::Ref<Dialog> b(open(DialogType::setting));
  settle();
  input->injectBackKey();
  frames(1);
  EXPECT_EQ(top(), a);
  frames(25);
  EXPECT_FALSE(b);
  EXPECT_TRUE(a->alive());
  // With closing on back switched off, the key must leave the dialog open even though it is on
  // top.
  a->closeOnBack = false;
  input->injectBackKey();
  frames(25);
  EXPECT_EQ(top(), a);
}

TEST_F(DialogTest, ADialogClosesAfterItsHideClipEvenAtTimeScaleZero) {
  eng::Ref<Dialog> a(open(DialogType::shop));
  settle();
  // Game time stands still from here, so the hide clip can end only if it runs on real time.
  engine.time().setTimeScale(0);
  a->Close();
  a->Close();  // a second close changes nothing
  EXPECT_EQ(closed, 1);
  // At 60 frames a second, 17 frames are about 0.28 s and 19 about 0.32 s, which brackets the 0.3
  // s clip.
  frames(17);
  EXPECT_TRUE(a);
  frames(2);
  EXPECT_FALSE(a) << "0.3 s of real time";
  EXPECT_EQ(engine.time().timeScale(), 0.0f) << "dialogs never touch the time scale";
}

TEST_F(DialogTest, ADialogCaughtInItsShowAnimationGoesAtOnce) {
  Dialog* a = open(DialogType::shop);
  // Two frames are enough to enter the show state but not to finish it; the assertion below makes
  // sure of that.
  frames(2);
  ASSERT_EQ(a->anim->currentStateName(), "Show");
  a->Close();
  EXPECT_FALSE(a->alive());
  EXPECT_FALSE(dialogs()->IsDialogShowing());
  EXPECT_EQ(closed, 1);
}

TEST_F(DialogTest, CloseAllRaisesOneClosedEventAndASceneLoadClearsWithoutAnimation) {
  eng::Ref<Dialog> a(open(DialogType::shop));
  eng::Ref<Dialog> b(open(DialogType::setting));
  eng::Ref<Dialog> c(open(DialogType::Skin));
  settle();
  // Three dialogs go, but the event tells that the stack became empty, so it is raised once. Their
  // hide clips still play, hence the wait before the references are checked.
  dialogs()->closeAll();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(dialogs()->IsDialogShowing());
  EXPECT_EQ(dialogs()->stackSize(), 0u);
  frames(25);
  EXPECT_FALSE(a || b || c);

  Dialog* d = open(DialogType::shop);
  DialogController* dc = dialogs();
  engine.time().setTimeScale(0);
  // The handler is called directly, without loading a scene, so the dialog's removal and the
  // return of the time scale from 0 to 1 are the handler's own work.
  dc->OnSceneLoaded({"Dialogs"}, eng::LoadSceneMode::Single);
  EXPECT_FALSE(d->alive()) << "at once";
  EXPECT_EQ(dc->stackSize(), 0u);
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

TEST_F(DialogTest, AKindWithoutATemplateIsLoggedAndOpensNothing) {
  // Has to exist before the requests, as it captures what is logged during its lifetime.
  eng::LogCapture log;
  dialogs()->ShowDialog(DialogType::Win, DialogShow::OVER_CURRENT, "");
  dialogs()->ShowDialog(99);
  EXPECT_TRUE(log.contains("no template for the Win dialog"));
  EXPECT_FALSE(dialogs()->IsDialogShowing());
  EXPECT_EQ(opened, 0);
}

}  // namespace
