#pragma once
// A component whose run-time state must survive into the upper piece of a cut. The engine's
// copy of a live object carries only described fields; the kit calls this on the original
// with its copy right after copying, before the copy's first frame.
namespace eng {
class Component;
}

namespace slicer {

class SliceState {
 public:
  virtual ~SliceState() = default;
  // `copy` is the same class as this.
  virtual void copySliceStateTo(eng::Component& copy) const = 0;
};

}  // namespace slicer
