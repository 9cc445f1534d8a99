#pragma once
// Keeps the ads master switch: the remote-settings service's "ads", read when created and
// again after every update of the service. Its object survives scene changes.
#include <memory>

#include "engine/assets/fields.h"
#include "engine/core/component.h"

namespace eng {
class RemoteSettings;
}

class HelpManager : public eng::Component {
 public:
  HelpManager();
  ~HelpManager() override;
  static void describe(eng::Fields<HelpManager>&) {}

  void awake() override;
  void onDestroy() override;
  // The app came back to the front: the service fetches again.
  void onApplicationFocus(bool focused) override;

  // The service this switch follows; created from the engine's settings when first needed.
  eng::RemoteSettings& remoteSettings();
  void onRemoteSettingsUpdated();

 private:
  std::unique_ptr<eng::RemoteSettings> remote_;
};
