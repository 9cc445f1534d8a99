/*
 * Queues actions under a lock but runs them outside it, so an action may itself post without
 * deadlocking on the non-recursive mutex.
 */
#include "engine/core/dispatcher.h"

namespace eng {

void Dispatcher::post(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
}

void Dispatcher::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& a : batch)
    if (a) a();
}

size_t Dispatcher::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace eng
