#pragma once
// The game's in-process bus: the player data store announces changes, and whatever shows
// them (coin counter, skin screens, sound player, level controller) reads the new value
// back. Events carry no payload; delivery is synchronous, on the caller's thread.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

class MessageManager {
 public:
  enum class Event : int32_t {
    MUSIC_STATUS_CHANGE = 0,
    SOUND_STATUS_CHANGE = 1,
    COIN_UPDATE = 2,
    BRUSH_UNLOCKED = 3,
    BRUSH_CHANGE = 4,
    PURCHASE_SUCCESS = 5,
    MAX = 6,  // the number of kinds, not an event
  };

  // A no-argument handler bound to an object. Two listeners are the same listener when they
  // name the same object and the same handler, so a freshly built one unsubscribes. A
  // listener bound to an engine object is skipped once that object is destroyed.
  class funsig {
   public:
    funsig() = default;
    template <class T>
    funsig(T* obj, void (T::*fn)()) {
      if (!obj || !fn) return;
      static_assert(sizeof(fn) <= sizeof(fnKey_));
      target_ = obj;
      std::memcpy(fnKey_, &fn, sizeof(fn));
      call_ = [obj, fn] { (obj->*fn)(); };
      if constexpr (std::is_base_of_v<eng::Object, T>) {
        const eng::Object* o = obj;
        hasLiveness_ = true;
        slot_ = o->slot();
        gen_ = o->generation();
      }
    }
    // A handler without an object, identified by `key` (any address the caller owns).
    funsig(const void* key, std::function<void()> fn) {
      if (!key || !fn) return;
      target_ = key;
      call_ = std::move(fn);
    }

    bool empty() const { return target_ == nullptr; }
    bool alive() const { return !hasLiveness_ || eng::Object::currentGeneration(slot_) == gen_; }
    bool operator==(const funsig& o) const;
    void operator()() const {
      if (call_) call_();
    }

   private:
    const void* target_ = nullptr;
    unsigned char fnKey_[2 * sizeof(void*)] = {};
    std::function<void()> call_;
    bool hasLiveness_ = false;
    uint32_t slot_ = 0, gen_ = 0;
  };

  // The single bus, created on first use and kept for the run.
  static MessageManager& instance();

  // Each returns false, changing nothing, for a signal outside the slots (MAX included, and
  // every signal after Dispose). An empty listener is ignored (true).
  bool Subscribe(Event signal, funsig listener);
  template <class T>
  bool Subscribe(Event signal, T* obj, void (T::*fn)()) {
    return Subscribe(signal, funsig(obj, fn));
  }
  // Removes every occurrence of the listener from the signal's slot.
  bool Unsubscribe(Event signal, const funsig& listener);
  template <class T>
  bool Unsubscribe(Event signal, T* obj, void (T::*fn)()) {
    return Unsubscribe(signal, funsig(obj, fn));
  }
  // Calls the slot's listeners in subscription order. Changes made meanwhile (also by the
  // listeners) apply from the next publish.
  bool Publish(Event signal);
  // Removes every slot; the bus is unusable afterwards.
  void Dispose();

  // Listeners in the signal's slot (0 for a signal out of range).
  size_t listenerCount(Event signal) const;

  // A fresh bus in place of the old one, for tests.
  static void resetForTests();

 private:
  MessageManager();
  std::vector<funsig>* slot(Event signal);
  const std::vector<funsig>* slot(Event signal) const;

  std::vector<std::vector<funsig>> _msgMap;
};
