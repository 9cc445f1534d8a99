#pragma once
// Downloads a text by GET with a hard time-out in real time; the loading flow fetches the
// remote configuration through it. Lives on the persistent object "NetManager", made the
// first time Instance() is asked for.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class NetManager : public eng::Component {
 public:
  // The text, or none after a time-out or an error. Called exactly once, on the main thread.
  using Finish = std::function<void(const std::optional<std::string>& text)>;

  NetManager() { setHooks(0); }

  // The component of the running engine, created (with its persistent object) when missing.
  static NetManager* Instance();

  // Starts realLoadUrl as a routine on this component; timeout in seconds.
  void loadUrl(std::string url, int timeout, Finish finish);
  // The download routine. Whichever ends first, the request or the real-time timer, decides
  // the outcome; the other is then ignored (the request is stopped when the timer wins).
  eng::Routine realLoadUrl(std::string url, int timeout, Finish finish);

 private:
  static eng::Ref<NetManager> instance_;
};
