#include "game/register_game.h"

#include "engine/assets/component_registry.h"
#include "game/actors/coin.h"
#include "game/actors/door.h"
#include "game/actors/lock.h"
#include "game/actors/man.h"
#include "game/actors/mover.h"
#include "game/actors/spinner.h"
#include "game/actors/spring.h"
#include "game/actors/thorn.h"
#include "game/data/coin_manager.h"
#include "game/data/coin_ui.h"
#include "game/localization/button_language.h"
#include "game/localization/localization_image.h"
#include "game/localization/localization_text.h"
#include "game/startup/analytics_imp.h"
#include "game/startup/local_notification_manager.h"
#include "game/ui/buttons/button_base.h"
#include "game/ui/buttons/button_sound.h"
#include "game/ui/buttons/button_toggle.h"
#include "game/ui/buttons/button_toggle_bg_music.h"
#include "game/ui/buttons/button_toggle_sound.h"
#include "game/ui/buttons/button_toggle_vibrate.h"

void registerGameComponents(eng::ComponentRegistry& registry) {
  registry.add<CoinManager>("CoinManager");
  registry.add<CoinUI>("CoinUI");
  registry.add<AnalyticsImp>("AnalyticsImp");
  registry.add<LocalNotificationManager>("LocalNotificationManager");
  registry.add<LocalizationText>("LocalizationText");
  registry.add<LocalizationImage>("LocalizationImage");
  registry.add<ButtonLanguage>("ButtonLanguage");
  registry.add<ButtonBase>("ButtonBase");
  registry.add<ButtonSound>("ButtonSound");
  registry.add<ButtonToggle>("ButtonToggle");
  registry.add<ButtonToggleBgMusic>("ButtonToggleBgMusic");
  registry.add<ButtonToggleSound>("ButtonToggleSound");
  registry.add<ButtonToggleVibrate>("ButtonToggleVibrate");
  registry.add<Man>("Man");
  registry.add<Door>("Door");
  registry.add<Lock>("Lock");
  registry.add<Thorn>("Thorn");
  registry.add<Money>("Money");
  registry.add<Spring>("Spring");
  registry.add<Move>("Move");
  registry.add<CRotate>("CRotate");
  registry.add<Roate1>("Roate1");
}
