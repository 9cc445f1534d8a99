#include "game/compliance/net_manager.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/timers.h"
#include "engine/platform/web_module.h"

eng::Ref<NetManager> NetManager::instance_;

NetManager* NetManager::Instance() {
  eng::Engine* engine = eng::Engine::current();
  if (!engine) return nullptr;
  NetManager* m = instance_.get();
  if (m && &m->engine() == engine) return m;
  eng::GameObject* obj = engine->createObject("NetManager");
  obj->dontDestroyOnLoad();
  m = obj->addComponent<NetManager>();
  instance_.reset(m);
  return m;
}

void NetManager::loadUrl(std::string url, int timeout, Finish finish) {
  startRoutine(realLoadUrl(std::move(url), timeout, std::move(finish)));
}

eng::Routine NetManager::realLoadUrl(std::string url, int timeout, Finish finish) {
  auto request = eng::WebRequest::get(url, timeout);
  eng::WebRequests& web = eng::WebModule::of(engine());
  // Shared with the timer's action: whichever side runs first calls it.
  auto callback = std::make_shared<Finish>(std::move(finish));
  auto call = [](const std::shared_ptr<Finish>& f, const std::optional<std::string>& text) {
    if (*f) (*f)(text);
  };
  eng::TimerHandle timer = engine().timers().after(
      timeout,
      [url, request, callback, call, &web] {
        eng::logError("kvt 数据加载超时:url:{}", url);
        // The answer can no longer matter; stop waiting for it.
        web.abort(request);
        call(callback, std::nullopt);
      },
      this, eng::TimeMode::Real);

  web.send(request);
  // Named, not a temporary: g++ 12 destroys the captures of a lambda temporary in a
  // co_await operand twice.
  auto finished = [request] { return request->done(); };
  co_await eng::waitUntil(finished);

  // Fired, cancelled, or NetManager is gone: finish has been called, or cannot be any more.
  if (!timer.pending()) co_return;
  timer.cancel();
  if (request->errorKind() != eng::WebErrorKind::None) {
    eng::logError("kvt 数据加载失败:url:{}\n error:{}", url, request->errorText());
    call(callback, std::nullopt);
  } else {
    call(callback, request->responseBody());
  }
}
