/*
 * Gives each object a slot whose generation number tells a Ref whether its target still lives. The
 * ids and the free list have no lock, so objects must not be created or destroyed on two threads
 * at once.
 */
#include "engine/core/object.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace eng {
namespace {
uint64_t gNextId = 1;
uint32_t gNextSlot = 0;
std::vector<uint32_t> gFree;
}  // namespace

std::atomic<uint32_t>* Object::chunks_[Object::kMaxChunks] = {};

Object::Object() : id_(gNextId++) {
  if (!gFree.empty()) {
    slot_ = gFree.back();
    gFree.pop_back();
  } else {
    slot_ = gNextSlot++;
    uint32_t c = slot_ >> kChunkBits;
    if (c >= kMaxChunks) {
      std::fprintf(stderr, "too many live objects\n");
      std::abort();
    }
    // Chunks are never freed: a Ref may outlive every object of its chunk.
    if (!chunks_[c]) chunks_[c] = new std::atomic<uint32_t>[1u << kChunkBits]();
  }
  gen_ = currentGeneration(slot_);
}

Object::~Object() {
  markDestroyed();
  gFree.push_back(slot_);
}

// The exchange succeeds only while the slot still holds this object's generation: 5 becomes 6, and
// the destructor's repeat call finds 6 and changes nothing.
void Object::markDestroyed() {
  auto& g = chunks_[slot_ >> kChunkBits][slot_ & kChunkMask];
  uint32_t expected = gen_;
  g.compare_exchange_strong(expected, gen_ + 1, std::memory_order_release);
}

}  // namespace eng
