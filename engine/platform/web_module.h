#pragma once
// Web requests as a part of the frame loop: the module pumps its WebRequests in the
// engine's pump phase, so completions run on the main thread once per frame.
#include "engine/core/engine.h"
#include "engine/platform/web_request.h"

namespace eng {

class WebModule : public EngineModule {
 public:
  // Takes the CA bundle from the setting "net.ca_bundle".
  explicit WebModule(const Settings& settings);
  explicit WebModule(WebSettings settings) : web_(std::move(settings)) {}

  WebRequests& web() { return web_; }
  void pump(Engine&) override { web_.pump(); }

  // The engine's module, installed on first use when the app has not installed it. The app
  // installs it at start-up; installing lazily from inside another module's hook is unsafe.
  static WebRequests& of(Engine& engine);

 private:
  WebRequests web_;
};

}  // namespace eng
