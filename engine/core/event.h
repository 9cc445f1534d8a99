#pragma once
// Multicast event. A listener is an object plus a member function; two listeners are
// equal when both match, so removing with a freshly built listener works. Raising takes
// a snapshot: adds and removes during a raise take effect from the next raise. Listeners
// that are engine objects are skipped once destroyed. May be raised from any thread.
#include <cstring>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace eng {

template <typename... Args>
class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  template <class T>
  void add(T* obj, void (T::*fn)(Args...)) {
    Listener l = make(obj, fn);
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(l));
  }
  // Removes the last matching listener, as multicast delegates do.
  template <class T>
  void remove(T* obj, void (T::*fn)(Args...)) {
    Listener l = make(obj, fn);
    std::lock_guard lock(mutex_);
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
      if (it->target == l.target && it->fnKey == l.fnKey) {
        listeners_.erase(std::next(it).base());
        return;
      }
    }
  }
  // A listener without an object, identified by key (any pointer the caller owns).
  void add(const void* key, std::function<void(Args...)> fn) {
    Listener l;
    l.target = key;
    l.call = std::move(fn);
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(l));
  }
  void remove(const void* key) {
    std::lock_guard lock(mutex_);
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
      if (it->target == key && it->fnKey == FnKey{}) {
        listeners_.erase(std::next(it).base());
        return;
      }
    }
  }

  void raise(Args... args) {
    std::vector<Listener> snapshot;
    {
      std::lock_guard lock(mutex_);
      if (listeners_.empty()) return;
      snapshot = listeners_;
    }
    for (auto& l : snapshot) {
      if (l.hasLiveness && Object::currentGeneration(l.slot) != l.gen) continue;
      l.call(args...);
    }
  }
  void operator()(Args... args) { raise(args...); }

  bool hasListeners() const {
    std::lock_guard lock(mutex_);
    return !listeners_.empty();
  }
  size_t listenerCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
  }

 private:
  struct FnKey {
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const FnKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  };
  struct Listener {
    const void* target = nullptr;
    FnKey fnKey;
    std::function<void(Args...)> call;
    bool hasLiveness = false;
    uint32_t slot = 0, gen = 0;
  };

  template <class T>
  static Listener make(T* obj, void (T::*fn)(Args...)) {
    static_assert(sizeof(fn) <= sizeof(FnKey::bytes));
    Listener l;
    l.target = obj;
    std::memcpy(l.fnKey.bytes, &fn, sizeof(fn));
    l.call = [obj, fn](Args... a) { (obj->*fn)(a...); };
    if constexpr (std::is_base_of_v<Object, T>) {
      const Object* o = obj;
      l.hasLiveness = true;
      l.slot = o->slot();
      l.gen = o->generation();
    }
    return l;
  }

  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
};

}  // namespace eng
