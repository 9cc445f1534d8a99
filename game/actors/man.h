#pragma once
// The hero. He waits until a lock is removed, then runs back and forth along the scene's
// "RunPath" (its children, in order; only their x counts). Entering a trigger tagged "Door"
// wins the level 1.5 s later; Die() loses it 2 s later. The controller keeps the first of
// the two, so a hero killed inside the door still wins.
//
// Prefab "Man/Man1" (resources/Man/Man1.prefab.json): root tagged "Man" on layer "MAN" with
// Man, Animator (triggers "Run" and "Win"), a CapsuleCollider and a Rigidbody with rotation
// x/y/z and position z frozen. Fields for variants: "blood" (child "Blood", hidden), the
// figure's MeshRenderers carry the brush colour (children "Body/...").
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"

namespace eng {
template <class T>
class Fields;
}

class Man : public eng::Component {
 public:
  static constexpr const char* kEscapeRoutine = "realEscape";
  static constexpr const char* kRunPathName = "RunPath";

  float moveSpeed = 2.4f;
  eng::Ref<eng::GameObject> blood;
  eng::Ref<eng::Animator> animator;
  eng::Ref<eng::Rigidbody> rb;
  bool hasStartEscape = false;
  bool win = false;
  int32_t pathIndex = 0;

  Man();
  static void describe(eng::Fields<Man>& f);

  // Starts the run along the path; later calls do nothing.
  void Escape();
  void Die(bool showBlood);
  // On a freshly made replacement hero: run on from where `other` was heading.
  void copyStatusFromOther(Man* other);

  bool dead() const { return dead_; }

  void awake() override;
  void onTriggerEnter(eng::Collider& other) override;

 private:
  eng::Routine realEscape();
  bool dead_ = false;
};
