#include "game/register_game.h"

#include "engine/assets/component_registry.h"
#include "game/data/coin_manager.h"
#include "game/startup/analytics_imp.h"
#include "game/startup/local_notification_manager.h"

void registerGameComponents(eng::ComponentRegistry& registry) {
  registry.add<CoinManager>("CoinManager");
  registry.add<AnalyticsImp>("AnalyticsImp");
  registry.add<LocalNotificationManager>("LocalNotificationManager");
}
