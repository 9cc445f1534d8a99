#pragma once
// Fresh slice ids: each call returns a number never returned before in this run.
#include <atomic>
#include <cstdint>

namespace slicer {

class SliceIdProvider {
 public:
  static int64_t next() {
    static std::atomic<int64_t> last{0};
    return ++last;
  }
};

}  // namespace slicer
