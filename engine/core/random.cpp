/*
 * Turns raw 64-bit output into unbiased ranges and floats, and guards one shared generator with a
 * mutex. Shared calls take the lock, seed if nobody has yet, then draw.
 */
#include "engine/core/random.h"

#include <mutex>

namespace eng {

// With span 10 the threshold is 6, so raw values 0 to 5 are drawn again. One call may therefore
// use up several raw values.
uint64_t RandomGenerator::below(uint64_t span) {
  // Reject the low 2^64 mod span values so every residue is equally likely.
  uint64_t threshold = (0 - span) % span;
  for (;;) {
    uint64_t r = bits_();
    if (r >= threshold) return r % span;
  }
}

int RandomGenerator::intExclusive(int min, int max) {
  // An empty range returns before drawing, so it does not advance the sequence.
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(int64_t{max} - int64_t{min});
  return static_cast<int>(int64_t{min} + static_cast<int64_t>(below(span)));
}

int RandomGenerator::intInclusive(int min, int max) {
  if (max < min) return min;
  // Widening before the subtraction avoids int overflow; the full int range gives 2^32, which
  // still fits.
  uint64_t span = static_cast<uint64_t>(int64_t{max} - int64_t{min}) + 1;
  return static_cast<int>(int64_t{min} + static_cast<int64_t>(below(span)));
}

// A float holds 24 bits exactly, so the largest result is 16777215/16777216 and never rounds up to
// 1.
float RandomGenerator::float01() {
  return static_cast<float>(bits_() >> 40) * (1.0f / 16777216.0f);
}

namespace {
struct Shared {
  std::mutex mutex;
  RandomGenerator gen;
  bool seeded = false;
};
Shared& shared() {
  static Shared s;
  return s;
}
// The caller must hold s.mutex.
RandomGenerator& ready(Shared& s) {
  if (!s.seeded) {
    std::random_device rd;
    s.gen.seed((uint64_t{rd()} << 32) ^ rd());
    s.seeded = true;
  }
  return s.gen;
}
}  // namespace

void Random::seed(uint64_t seed) {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  s.gen.seed(seed);
  s.seeded = true;
}

int Random::intExclusive(int min, int max) {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  return ready(s).intExclusive(min, max);
}

int Random::intInclusive(int min, int max) {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  return ready(s).intInclusive(min, max);
}

float Random::float01() {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  return ready(s).float01();
}

}  // namespace eng
