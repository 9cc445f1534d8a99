/*
 * Keeps a text label in step with the stored balance between awake and onDestroy. The event
 * carries no amount, so onCoinUpdate reads the balance back from PrefManager.
 */
#include "game/data/coin_ui.h"

#include <string>

#include "engine/core/game_object.h"
#include "game/data/pref_manager.h"
#include "game/ui/message_manager.h"

void CoinUI::describe(eng::Fields<CoinUI>& f) {
  f.field("coinTxt", &CoinUI::coinTxt);
  f.method("onCoinUpdate", &CoinUI::onCoinUpdate);
}

void CoinUI::awake() {
  if (!coinTxt) coinTxt.reset(getComponent<eng::Text>());
  MessageManager::instance().Subscribe(MessageManager::Event::COIN_UPDATE, this,
                                       &CoinUI::onCoinUpdate);
}

void CoinUI::onDestroy() {
  // Mirrors the subscription in awake, so that no update is sent to a destroyed label.
  MessageManager::instance().Unsubscribe(MessageManager::Event::COIN_UPDATE, this,
                                         &CoinUI::onCoinUpdate);
}

void CoinUI::onCoinUpdate() {
  if (eng::Text* t = coinTxt.get()) t->setText(std::to_string(PrefManager::getcoin()));
}
