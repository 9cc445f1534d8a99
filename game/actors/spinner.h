#pragma once
// Spins its object about its own z axis at `speed` degrees per second (game or real time).
// CRotate and Roate1 are the same behaviour under the two names levels use.
//
// Prefab "Level/Spinner": a wooden bar 3 x 0.3 with a BoxCollider, a kinematic Rigidbody and
// CRotate. Fields: "speed" (-240), "useUnscaledTime" (false).
#include "engine/core/component.h"

namespace eng {
template <class T>
class Fields;
}

class CRotate : public eng::Component {
 public:
  float speed = -240.0f;
  bool useUnscaledTime = false;

  CRotate() { setHooks(kUpdate); }
  static void describe(eng::Fields<CRotate>& f);

  void update() override;
};

class Roate1 : public CRotate {
 public:
  static void describe(eng::Fields<Roate1>& f);
};
