/*
 * Copies the remote ads switch into AdsManager::adsEnabled on awake and after each update;
 * regaining focus asks the service to refresh, whose update then brings the new value.
 */
#include "game/monetisation/help_manager.h"

#include "engine/core/engine.h"
#include "engine/platform/remote_settings.h"
#include "game/monetisation/ads_manager.h"

HelpManager::HelpManager() {
  setHooks(0);
}
HelpManager::~HelpManager() = default;

eng::RemoteSettings& HelpManager::remoteSettings() {
  if (!remote_) remote_ = std::make_unique<eng::RemoteSettings>(engine().settings());
  return *remote_;
}

void HelpManager::awake() {
  gameObject().dontDestroyOnLoad();
  eng::RemoteSettings& remote = remoteSettings();
  AdsManager::adsEnabled = remote.ads();
  remote.updated.add(this, &HelpManager::onRemoteSettingsUpdated);
}

void HelpManager::onDestroy() {
  // Tests remote_ directly, because remoteSettings() would create a service just to unsubscribe
  // from it.
  if (remote_) remote_->updated.remove(this, &HelpManager::onRemoteSettingsUpdated);
}

void HelpManager::onApplicationFocus(bool focused) {
  if (focused) remoteSettings().refresh();
}

void HelpManager::onRemoteSettingsUpdated() {
  AdsManager::adsEnabled = remoteSettings().ads();
}
