#pragma once
// Uniform random numbers. The bit generator is mt19937_64, whose sequence the language fixes,
// and the range reduction is our own, so a seed gives the same numbers on every platform and
// standard library (headless replays rely on it).
#include <cstdint>
#include <random>

namespace eng {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 5489u) : bits_(seed) {}
  void seed(uint64_t seed) { bits_.seed(seed); }
  uint64_t next64() { return bits_(); }
  // [min, max); min when max <= min.
  int intExclusive(int min, int max);
  // [min, max]; min when max < min.
  int intInclusive(int min, int max);
  // [0, 1), 24 random bits.
  float float01();

 private:
  // Unbiased value in [0, span), span >= 1.
  uint64_t below(uint64_t span);
  std::mt19937_64 bits_;
};

// The process-wide generator. Seeded from the system on first use unless seed() came first;
// headless deterministic runs seed it with a fixed value. Safe from any thread.
class Random {
 public:
  static void seed(uint64_t seed);
  static int intExclusive(int min, int max);
  static int intInclusive(int min, int max);
  static float float01();
};

}  // namespace eng
