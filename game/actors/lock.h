#pragma once
// The piece whose removal frees the hero: the first tool ray that hits it calls disappear().
//
// Prefab "Level/Lock": a gold padlock on layer "LOCK" with a solid BoxCollider; no fields.
#include "engine/core/component.h"

namespace eng {
template <class T>
class Fields;
}

class Lock : public eng::Component {
 public:
  Lock() { setHooks(0); }
  static void describe(eng::Fields<Lock>& f);

  // Destroys the lock and starts the scene hero's escape. A second call does nothing more.
  void disappear();

 private:
  bool gone_ = false;
};
