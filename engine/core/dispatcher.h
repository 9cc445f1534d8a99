#pragma once
// Runs actions on the main thread: post from any thread; the frame loop drains the queue
// once per frame, in posting order.
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class Dispatcher {
 public:
  void post(std::function<void()> action);
  // Runs what was queued before the call; actions posted meanwhile wait for the next drain.
  void drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace eng
