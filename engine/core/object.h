#pragma once
// Base of everything that lives in a scene (objects and components) and the safe
// reference to it. A Ref reads as empty from the moment its target is destroyed,
// even while the memory is still held until the end of the frame.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace eng {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Creation order, unique for the process; used wherever order must be reproducible.
  uint64_t instanceId() const { return id_; }
  // False from the moment destroy was asked for.
  bool alive() const { return currentGeneration(slot_) == gen_; }

  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return gen_; }

  // Generation of a slot now; a Ref whose generation differs is empty.
  // Readable from any thread (events raised on SDK threads check their listeners).
  static uint32_t currentGeneration(uint32_t slot) {
    return chunks_[slot >> kChunkBits][slot & kChunkMask].load(std::memory_order_acquire);
  }

 protected:
  // Refs read empty from now on. Idempotent.
  void markDestroyed();

 private:
  // Generations live in fixed chunks that never move, so readers need no lock.
  static constexpr uint32_t kChunkBits = 12;
  static constexpr uint32_t kChunkMask = (1u << kChunkBits) - 1;
  static constexpr uint32_t kMaxChunks = 4096;
  static std::atomic<uint32_t>* chunks_[kMaxChunks];
  uint64_t id_;
  uint32_t slot_;
  uint32_t gen_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    reset(o.get());
  }

  void reset(T* p = nullptr) {
    ptr_ = p;
    if (p) {
      const Object* o = p;
      slot_ = o->slot();
      gen_ = o->generation();
    }
  }
  T* get() const {
    if (!ptr_ || Object::currentGeneration(slot_) != gen_) return nullptr;
    return ptr_;
  }
  // The pointer as stored, even if the target died; for identity comparisons only.
  T* raw() const { return ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

}  // namespace eng
