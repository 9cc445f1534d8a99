/*
 * Gives an engine its web requests: of() reuses the engine's module or adds one configured from
 * its settings.
 */
#include "engine/platform/web_module.h"

#include "engine/platform/settings.h"

namespace eng {

WebModule::WebModule(const Settings& settings)
    : web_(WebSettings{settings.getString("net.ca_bundle")}) {}

WebRequests& WebModule::of(Engine& engine) {
  if (auto* m = engine.module<WebModule>()) return m->web();
  return engine.addModule(std::make_unique<WebModule>(engine.settings()))->web();
}

}  // namespace eng
