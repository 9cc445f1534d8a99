#pragma once
// The hero. He waits until a lock is removed, then runs back and forth along the scene's
// "RunPath" (its children, in order; only their x counts). Entering a trigger tagged "Door"
// wins the level 1.5 s later; Die() loses it 2 s later. The controller keeps the first of
// the two, so a hero killed inside the door still wins.
//
// Prefab "Man/Man1" (assets/resources/Man/Man1.json): the root, tagged "Man" on layer "MAN",
// carries Man, an Animator ("Man/Anim/ManAnim": states Idle, Run, Win; triggers "Run" and
// "Win"), a CapsuleCollider and a Rigidbody frozen in position z and every rotation. Its
// origin is at the feet. Field "blood" is the hidden child "Blood". A skin variant overrides
// "MeshRenderer.material" (default "Level/Mat/Man1") on Body/Head, Body/Torso,
// Body/ShoulderL/Mesh, Body/ShoulderR/Mesh, Body/HipL/Mesh and Body/HipR/Mesh.
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"
#include "sdk/slicer/slice_state.h"

namespace eng {
template <class T>
class Fields;
}

class Man : public eng::Component, public slicer::SliceState {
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
  // The upper piece of a cut hero is as dead as the hero.
  void copySliceStateTo(eng::Component& copy) const override;

  void awake() override;
  void onTriggerEnter(eng::Collider& other) override;

 private:
  eng::Routine realEscape();
  bool dead_ = false;
};
