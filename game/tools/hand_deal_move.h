#pragma once
// Marks a body the move tool may drag. Sits on the object whose collider the beam hits;
// that object's rigid body is what moves.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

class HandDealMove : public eng::Component {
 public:
  HandDealMove() { setHooks(0); }
  static void describe(eng::Fields<HandDealMove>& f);

  // Where the beam ends while the body is held, relative to the body's position (world units).
  eng::Vec3 centerOffset;
};
