#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "tests/engine/ui/ui_test_helpers.h"

using namespace eng;
using uitest::UiWorld;

namespace {

struct Form {
  // Before the world: ending the edit at teardown still reports to them.
  std::vector<std::string> changes, ends;
  UiWorld w;
  InputField* field;
  Text* shown;
  Text* hint;

  // A name field (400 x 100 at the screen centre) above a full-screen backdrop.
  Form() {
    GameObject* canvas = w.canvas("Auth");
    w.fullScreen<Image>(canvas, "Backdrop");
    Image* bg =
        w.element<Image>(canvas, "Name", {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, -50}, {200, 50});
    hint = w.fullScreen<Text>(&bg->gameObject(), "Placeholder");
    hint->setText("请输入姓名");
    shown = w.fullScreen<Text>(&bg->gameObject(), "Text");
    shown->setFontSize(40);
    field = bg->gameObject().addComponent<InputField>();
    field->textComponent.reset(shown);
    field->placeholder.reset(hint);
    field->onValueChanged.add(this, [this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.add(this, [this](const std::string& s) { ends.push_back(s); });
    w.frame();
  }
  void type(TextEvent::Type t, std::string s = {}) {
    w.events->queueText({t, std::move(s)});
    w.frame();
  }
};

TEST(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
  Form f;
  f.field->setCharacterLimit(5);
  f.w.tap({540, 960});
  ASSERT_TRUE(f.field->isFocused());
  f.type(TextEvent::Type::Text, "张三丰");
  f.type(TextEvent::Type::Text, "李四王五");  // only two more fit
  EXPECT_EQ(f.field->text(), "张三丰李四");
  f.type(TextEvent::Type::Text, "多");  // full: nothing changes, nothing raised
  EXPECT_EQ(f.changes, (std::vector<std::string>{"张三丰", "张三丰李四"}));
  f.type(TextEvent::Type::Backspace);
  f.type(TextEvent::Type::Text, "a\nb");  // one line: the break goes, then the limit
  EXPECT_EQ(f.field->text(), "张三丰李a");

  // Text set from code obeys the limit too; lowering the limit cuts the text.
  f.field->setText("123456789");
  EXPECT_EQ(f.field->text(), "12345");
  f.field->setCharacterLimit(3);
  EXPECT_EQ(f.field->text(), "123");
  f.field->setCharacterLimit(0);
  f.field->setText("没有上限的一行很长很长的文字");
  EXPECT_EQ(utf8::length(f.field->text()), 14u);
}

TEST(InputFieldTest, EditingEndsOnAPressElsewhereOrEnter) {
  Form f;
  f.type(TextEvent::Type::Text, "被忽略");  // not focused yet
  EXPECT_EQ(f.field->text(), "");
  EXPECT_TRUE(f.hint->enabled());
  f.w.tap({540, 960});
  f.type(TextEvent::Type::Text, "王");
  EXPECT_FALSE(f.hint->enabled());
  f.w.tap({100, 100});  // the backdrop
  EXPECT_FALSE(f.field->isFocused());
  EXPECT_EQ(f.ends, (std::vector<std::string>{"王"}));
  f.type(TextEvent::Type::Text, "x");
  EXPECT_EQ(f.field->text(), "王");

  f.w.tap({540, 960});
  f.type(TextEvent::Type::Text, "小明");
  f.type(TextEvent::Type::Submit);
  EXPECT_FALSE(f.field->isFocused());
  EXPECT_EQ(f.ends, (std::vector<std::string>{"王", "王小明"}));
  EXPECT_EQ(f.w.events->selected(), nullptr);

  // Hiding the window mid-edit ends the edit as well.
  f.w.tap({540, 960});
  f.field->gameObject().setActive(false);
  EXPECT_EQ(f.ends.size(), 3u);
  f.field->gameObject().setActive(true);

  // Not interactable: a press does not focus it.
  f.field->setInteractable(false);
  f.w.tap({540, 960});
  EXPECT_FALSE(f.field->isFocused());
}

TEST(InputFieldTest, CompositionShowsButIsNotTextUntilCommitted) {
  Form f;
  f.w.tap({540, 960});
  f.type(TextEvent::Type::Text, "李");
  f.type(TextEvent::Type::Editing, "xiao");
  EXPECT_EQ(f.field->text(), "李");
  EXPECT_EQ(f.shown->text(), "李xiao");
  EXPECT_EQ(f.changes, (std::vector<std::string>{"李"}));
  f.type(TextEvent::Type::Text, "小");
  EXPECT_EQ(f.field->text(), "李小");
  EXPECT_EQ(f.shown->text(), "李小");
  // Caret keys move where the next character goes.
  f.type(TextEvent::Type::Home);
  f.type(TextEvent::Type::Text, "老");
  f.type(TextEvent::Type::Right);
  f.type(TextEvent::Type::Delete);
  EXPECT_EQ(f.field->text(), "老李");
  EXPECT_EQ(f.field->caretPosition(), 2);
}

// A text longer than the field scrolls: what is shown fits, and ends at the caret.
TEST(InputFieldTest, LongTextScrollsToKeepTheCaretInView) {
  Form f;
  if (!f.shown->font()) GTEST_SKIP() << "no CJK font on this machine";
  f.w.tap({540, 960});
  f.type(TextEvent::Type::Text, "一二三四五六七八九十甲乙丙丁");  // 14 x 40 > 400
  std::u32string shown = utf8::decode(f.shown->text());
  EXPECT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown.back(), U'丁');
  EXPECT_EQ(f.shown->lines().size(), 1u);
  f.type(TextEvent::Type::Home);
  EXPECT_EQ(utf8::decode(f.shown->text()).front(), U'一');
}

// A name field above an id field (400 x 100 each), the first frame run; namePos and idPos
// are their centres on the screen.
struct TwoFields {
  UiWorld w{{1080, 1920}, true};
  GameObject* canvas = w.canvas("Auth");  // before the fields, which it holds
  InputField* name = field("Name", 200);
  InputField* id = field("Id", -200);
  const Vec2 namePos{540, 1160}, idPos{540, 760};

  TwoFields() { w.frame(); }
  void tap(Vec2 at) {
    w.input->injectPress(at);
    w.input->injectRelease(at);
  }

 private:
  InputField* field(const char* label, float y) {
    Image* bg =
        w.element<Image>(canvas, label, {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, y - 50}, {200, y + 50});
    auto* f = bg->gameObject().addComponent<InputField>();
    f->textComponent.reset(w.fullScreen<Text>(&bg->gameObject(), "Text"));
    return f;
  }
};

// Text typed in the same frame as a tap on another field belongs to the field focused when
// it was typed: the frame's pointer and text events are routed in the order they happened.
// An input method committing its composition as the player taps away takes the same path.
TEST(InputFieldTest, TextTypedBeforeATapStaysInTheFieldItWasTypedIn) {
  TwoFields f;
  UiWorld& w = f.w;
  InputField* name = f.name;
  InputField* id = f.id;
  f.tap(f.namePos);
  w.frame();
  ASSERT_TRUE(name->isFocused());

  w.input->injectText({TextEvent::Type::Text, "zhan"});
  w.input->injectText({TextEvent::Type::Text, "g"});
  f.tap(f.idPos);
  w.input->injectText({TextEvent::Type::Text, "1"});
  w.frame();
  EXPECT_EQ(name->text(), "zhang");
  EXPECT_EQ(id->text(), "1");
  EXPECT_TRUE(id->isFocused());

  w.input->injectText({TextEvent::Type::Editing, "li"});
  w.input->injectText({TextEvent::Type::Text, "李"});  // committed as focus leaves
  f.tap(f.namePos);
  w.frame();
  EXPECT_EQ(id->text(), "1李");
  EXPECT_EQ(name->text(), "zhang");
  EXPECT_TRUE(name->isFocused());
}

// An input method may commit the composition it held as one field let go of text input only
// after the next field took it: that commit is dropped (the ended edit dropped its
// composition), whatever the new field then gets is its own.
TEST(InputFieldTest, AnInputMethodsLateCommitOfAnEndedEditReachesNoField) {
  struct Case {
    const char* name;
    bool composing;      // the first field held a composition when the tap ended its edit
    int waitFrames;      // before the input method's commit "李" arrives
    const char* before;  // what the new field gets first ("" nothing)
    const char* idText;  // the new field's text at the end
  };
  for (Case c : {Case{"lateCommitDropped", true, 1, "", "1"},
                 Case{"emptiedCompositionThenCommit", true, 1, "-", "1"},
                 Case{"nothingWasComposed", false, 1, "", "李1"},
                 Case{"theNewFieldComposesFirst", true, 1, "wo", "李1"},
                 Case{"longAfterTheTap", true, 40, "", "李1"}}) {
    SCOPED_TRACE(c.name);
    TwoFields f;
    UiWorld& w = f.w;
    InputField* name = f.name;
    InputField* id = f.id;
    f.tap(f.namePos);
    w.frame();
    if (c.composing) w.input->injectText({TextEvent::Type::Editing, "li"});
    w.frame();
    f.tap(f.idPos);
    w.frame();
    ASSERT_TRUE(id->isFocused());
    ASSERT_TRUE(w.input->textInputActive());
    for (int i = 1; i < c.waitFrames; ++i) w.frame();
    if (std::string(c.before) == "-")
      w.input->injectText({TextEvent::Type::Editing, ""});
    else if (*c.before)
      w.input->injectText({TextEvent::Type::Editing, c.before});
    w.input->injectText({TextEvent::Type::Text, "李"});
    w.frame();
    w.input->injectText({TextEvent::Type::Text, "1"});
    w.frame();
    EXPECT_EQ(id->text(), c.idText);
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(id->composition(), "");
  }
}

// Focus turns the platform's text input on (so the input module delivers typed text and
// the keyboard shows) and the end of the edit turns it off.
TEST(InputFieldTest, FocusSwitchesThePlatformTextInput) {
  UiWorld w({1080, 1920}, true);
  GameObject* canvas = w.canvas("Auth");
  Image* bg = w.element<Image>(canvas, "Id", {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, -50}, {200, 50});
  Text* shown = w.fullScreen<Text>(&bg->gameObject(), "Text");
  auto* field = bg->gameObject().addComponent<InputField>();
  field->textComponent.reset(shown);
  field->setCharacterLimit(18);
  w.frame();
  EXPECT_FALSE(w.input->textInputActive());
  w.input->injectPress({540, 960});
  w.input->injectRelease({540, 960});
  w.frame();
  EXPECT_TRUE(w.input->textInputActive());
  w.input->injectText({TextEvent::Type::Text, "11010519491231002X"});
  w.input->injectText({TextEvent::Type::Text, "9"});
  w.frame();
  EXPECT_EQ(field->text(), "11010519491231002X");
  w.input->injectText({TextEvent::Type::Submit, ""});
  w.frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(w.input->textInputActive());
}

}  // namespace
