/*
 * Runs the localization widgets in a real engine against a temporary resource folder holding two
 * languages, Chinese and Test, with different words and picture sizes. The fixture writes the
 * files and points the engine at them before it first asks for the manager. Tests then change the
 * language through the manager or the button and read the text, sprite or size off the UI
 * components. Chinese is the language in force when a test begins.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/core/log.h"
#include "engine/render/render_assets.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/pref_manager.h"
#include "game/localization/button_language.h"
#include "game/localization/localization_image.h"
#include "game/localization/localization_manager.h"
#include "game/localization/localization_text.h"
#include "tests/game/game_test.h"

namespace {

// ASSERT_TRUE needs a void function and returns from this helper alone, so after a failed write
// the caller carries on with the test already marked as failed.
void writePng(const std::filesystem::path& file, int width, int height) {
  std::filesystem::create_directories(file.parent_path());
  std::vector<unsigned char> rgba(static_cast<size_t>(width * height * 4), 255);
  ASSERT_TRUE(stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4));
}

class LocalizationWidgetsTest : public game::test::GameTest {
 protected:
  LocalizationWidgetsTest() {
    fixtures.write("resources/Localization/Text/Chinese.txt", "title|标题\n");
    fixtures.write("resources/Localization/Text/Test.txt", "title|Title\n");
    writePng(fixtures / "resources/Localization/Image/Chinese/logo.png", 30, 20);
    writePng(fixtures / "resources/Localization/Image/Test/logo.png", 12, 8);
    engine.resources().setRoot(fixtures.path().string());
    eng::installRenderAssets(engine);
    auto& m = LocalizationManager::Instance();
    // Adds Test as a second choice, which setLanguage and the language button can then reach.
    m.languageName.emplace_back("Test", "Test");
  }
  game::test::TempDir fixtures;
};

TEST_F(LocalizationWidgetsTest, ATextFollowsTheLanguageUntilDestroyed) {
  auto* go = engine.createObject("Title");
  auto* text = go->addComponent<eng::Text>();
  auto* loc = go->addComponent<LocalizationText>();
  loc->key = "title";
  loc->setLocalizeText();
  EXPECT_EQ(text->text(), "标题");
  LocalizationManager::Instance().setLanguage("Test");
  EXPECT_EQ(text->text(), "Title");
  go->destroy();
  // The count is read a frame after destroy(), when the widget must have taken its listener off
  // the manager.
  frames(1);
  EXPECT_EQ(LocalizationManager::Instance().onLanguageChanged.listenerCount(), 0u);
}

TEST_F(LocalizationWidgetsTest, ATextWithAnUnknownKeyIsEmptyAndWithoutATextNothingHappens) {
  auto* go = engine.createObject("Unknown");
  auto* text = go->addComponent<eng::Text>();
  text->setText("placeholder");
  auto* loc = go->addComponent<LocalizationText>();  // key still empty
  // Adding the component is enough to replace the placeholder; no setLocalizeText() call was made.
  EXPECT_EQ(text->text(), "");
  auto* bare = engine.createObject("Bare")->addComponent<LocalizationText>();
  bare->key = "title";
  bare->setLocalizeText();  // no text element: nothing to do
  EXPECT_EQ(loc->key, "");
}

TEST_F(LocalizationWidgetsTest, AnImageTakesTheLanguagesPictureAtItsOwnSize) {
  auto* go = engine.createObject("Logo");
  auto* image = go->addComponent<eng::Image>();
  auto* loc = go->addComponent<LocalizationImage>();
  loc->key = "logo";
  loc->setLocalizeImage();
  ASSERT_NE(image->sprite(), nullptr);
  EXPECT_EQ(image->rectTransform().sizeDelta(), (eng::Vec2{30, 20}));
  LocalizationManager::Instance().setLanguage("Test");
  ASSERT_NE(image->sprite(), nullptr);
  // The size follows the new picture, 12 by 8, so the 30 by 20 of the Chinese one must not stick.
  EXPECT_EQ(image->rectTransform().sizeDelta(), (eng::Vec2{12, 8}));
}

TEST_F(LocalizationWidgetsTest, AMissingPictureIsLookedForOncePerLanguageLoad) {
  auto& m = LocalizationManager::Instance();
  eng::LogCapture log;
  EXPECT_FALSE(m.getLocalizeSprite("absent"));
  EXPECT_FALSE(m.getLocalizeSprite("absent"));
  // Two lookups leave one log line, because the first miss is remembered.
  EXPECT_EQ(log.lines(), 1) << log.text();
  auto* go = engine.createObject("Absent");
  auto* image = go->addComponent<eng::Image>();
  // Starts with a sprite in place, so the null below shows that a missing picture clears the old
  // one.
  image->setSprite(std::make_shared<eng::Sprite>(eng::Texture::white()));
  auto* loc = go->addComponent<LocalizationImage>();
  loc->key = "absent";
  loc->setLocalizeImage();
  EXPECT_EQ(image->sprite(), nullptr);
  log.clear();
  m.setLanguage("Test");  // the image asks again, in the new language
  EXPECT_TRUE(log.contains("Localization/Image/Test/absent")) << log.text();
}

TEST_F(LocalizationWidgetsTest, TheLanguageButtonShowsTheNameAndSwitchesOnClick) {
  auto* label = engine.createObject("Name")->addComponent<eng::Text>();
  auto* go = engine.createObject("LanguageButton");
  go->addComponent<eng::Button>();
  auto* b = go->addComponent<ButtonLanguage>();
  b->language = label;
  // The label is read after one frame, which gives the button time to fill it in.
  frames(1);
  EXPECT_EQ(label->text(), "中文");
  go->getComponent<eng::Button>()->press();
  EXPECT_EQ(label->text(), "Test");
  EXPECT_EQ(PrefManager::getLocalizetion(), "Test");
  // The second press wraps from the last language back to the first.
  go->getComponent<eng::Button>()->press();
  EXPECT_EQ(label->text(), "中文");
}

}  // namespace
