#pragma once
// Throws up whatever body rests on it: at every physics step of a contact the body's
// vertical speed becomes `velocity` (replaced, not added). The ice tool freezes it for good.
//
// Prefab "Level/Spring": a green pad on a grey base with a BoxCollider, a kinematic Rigidbody,
// an Animator ("Level/SpringAnim": "Idle", "Bounce" on trigger "spring") and a hidden child
// "Ice" with its own collider.
// Fields: "velocity" (8.5), "ice", "anim", "fronzened".
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "game/tools/hand_deal_ice.h"

namespace eng {
template <class T>
class Fields;
struct Collision;
}  // namespace eng

class Spring : public HandDealIce {
 public:
  static constexpr float kBelowTolerance = 0.2f;

  float velocity = 8.5f;
  eng::Ref<eng::GameObject> ice;
  eng::Ref<eng::Animator> anim;
  bool fronzened = false;

  Spring();
  static void describe(eng::Fields<Spring>& f);

  void toIce() override;
  // Only bodies whose centre is above (spring.y - 0.2) are thrown.
  bool isValidSpringTarget(const eng::GameObject& target) const;
  bool IsIdle() const;

  void start() override;
  void onCollisionEnter(const eng::Collision& c) override;
  void onCollisionStay(const eng::Collision& c) override;

 private:
  void bounce(const eng::Collision& c);
};
