#pragma once
// The loading scene's controller: records an install or an update, waits for a one-second
// timer and the remote configuration's download (in either order), runs the compliance gate
// and then loads the level of the stored index directly. The bar moves with the two tasks and
// the gate, so the screen never stands still while it waits.
#include <optional>
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "game/level_play/base_controller.h"

class CNAuthManager;

namespace eng {
class Image;
class Text;
}  // namespace eng

class LoadingController : public BaseController {
 public:
  static constexpr const char* kVersionKey = "version";
  static constexpr int kDownloadTimeoutSeconds = 4;
  static constexpr double kMinimumSeconds = 1;

  LoadingController() { setHooks(kUpdate); }
  static void describe(eng::Fields<LoadingController>& f);

  void awake() override;
  void start() override;
  void update() override;

  // Each start-up task calls it once; the last one runs the gate.
  void complete();
  // The gate's completion: prepares the ads and loads the level.
  void startGame();

  // Stores the install day on a new install and the app's version on an install or update.
  void checkClientUpdate();
  // What a download brought: a text that parses governs the run and replaces the cache.
  void onConfigLoaded(const std::optional<std::string>& text);

  // Shown share of the work, 0..1; it never goes back.
  float progress() const { return shown_; }
  bool gateStarted() const { return gateStarted_; }

  eng::Ref<CNAuthManager> cNAuthManager;  // the scene's gate; without one, play starts
  int eventFinishCount = 0;
  int eventCount = 2;
  eng::Ref<eng::Image> progressBar;  // a filled image; optional
  eng::Ref<eng::Text> progressText;  // "NN%"; optional

 private:
  float target() const;
  void runGate();

  double startReal_ = 0;
  double startGame_ = 0;
  bool downloadDone_ = false;
  bool gateStarted_ = false;
  bool gatePassed_ = false;
  double gateStartReal_ = 0;
  float shown_ = 0;
};
