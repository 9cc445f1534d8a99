#pragma once
// Moves its object endlessly along a loop of waypoints at a constant speed. The object
// carries a kinematic Rigidbody, so what it meets is pushed and what rests on it is carried.
//
// Prefab "Level/Mover": a wooden plank 2 x 0.3 with a BoxCollider, a kinematic Rigidbody and
// Move. Fields: "movePath" (waypoint objects, set in the level), "moveSpeed" (0.75), "index".
#include <cstdint>
#include <vector>

#include "engine/core/component.h"

namespace eng {
template <class T>
class Fields;
}

class Move : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> movePath;
  float moveSpeed = 0.75f;
  int32_t index = 0;

  Move() { setHooks(0); }
  static void describe(eng::Fields<Move>& f);

  // Starts the leg toward movePath[index]; each finished leg starts the next.
  void move();

  void start() override;
};
