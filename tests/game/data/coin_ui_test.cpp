/*
 * Checks that a text label with CoinUI on the same object follows the stored balance. The label is
 * empty until its first frame, which fills it; after that a balance write updates it at once
 * through COIN_UPDATE, with no frame in between.
 */
#include "game/data/coin_ui.h"

#include <gtest/gtest.h>

#include "game/data/coin_manager.h"
#include "game/data/pref_manager.h"
#include "tests/game/game_test.h"

namespace {

class CoinUITest : public game::test::GameTest {
 protected:
  eng::Text* label() {
    auto* go = engine.createObject("CoinLabel");
    auto* text = go->addComponent<eng::Text>();
    go->addComponent<CoinUI>();
    return text;
  }
};

TEST_F(CoinUITest, TheLabelShowsTheBalanceFromItsFirstFrameAsAPlainNumber) {
  PrefManager::setcoin(123456);
  eng::Text* text = label();
  EXPECT_EQ(text->text(), "");
  frames(1);
  EXPECT_EQ(text->text(), "123456") << "no grouping, no abbreviation";
  PrefManager::setcoin(-20);
  EXPECT_EQ(text->text(), "-20");
}

TEST_F(CoinUITest, APayoutShowsTheOldBalanceUntilItLands) {
  PrefManager::setcoin(40);
  eng::Text* text = label();
  auto* coins = engine.createObject("Coins")->addComponent<CoinManager>();
  frames(1);
  coins->addCoin(150, {});
  frames(49);
  EXPECT_EQ(text->text(), "40");
  frames(1);
  EXPECT_EQ(text->text(), "190");
}

TEST_F(CoinUITest, ADestroyedLabelLeavesTheBus) {
  eng::Text* text = label();
  frames(1);
  text->gameObject().destroy();
  frames(1);
  PrefManager::setcoin(5);
  // Zero, not just one fewer, is expected because nothing else in this test listens for
  // COIN_UPDATE.
  EXPECT_EQ(MessageManager::instance().listenerCount(MessageManager::Event::COIN_UPDATE), 0u);
}

}  // namespace
