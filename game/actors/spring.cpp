/*
 * Handles a contact's first step and its later ones through the same bounce, which filters the
 * touching body and then sets its vertical speed. Freezing is one-way: toIce sets fronzened, which
 * ends all bouncing.
 */
#include "game/actors/spring.h"

#include "engine/assets/fields.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/level_play/tag_layer.h"

Spring::Spring() {
  setHooks(0);
}

void Spring::describe(eng::Fields<Spring>& f) {
  f.base<HandDealIce>();
  f.field("velocity", &Spring::velocity);
  f.field("ice", &Spring::ice);
  f.field("anim", &Spring::anim);
  f.field("fronzened", &Spring::fronzened);
}

// An animator assigned through the field wins over the one on this object.
void Spring::start() {
  if (!anim) anim = getComponent<eng::Animator>();
}

// Keeps out bodies touching from below: for a spring at y = 1, a body at 0.85 passes and one at
// 0.8 does not.
bool Spring::isValidSpringTarget(const eng::GameObject& target) const {
  return target.transform().position().y > transform().position().y - kBelowTolerance;
}

bool Spring::IsIdle() const {
  const eng::Animator* a = anim.get();
  return a && a->isCurrentState("Idle");
}

void Spring::toIce() {
  // The ice tool calls again on every drag over the frozen spring.
  if (fronzened) return;
  if (eng::GameObject* i = ice.get()) i->setActive(true);
  fronzened = true;
  // The pad's own collider gives way to the ice child, which brings its own.
  if (auto* col = getComponent<eng::Collider>()) col->setEnabled(false);
  if (auto* body = getComponent<eng::Rigidbody>()) engine().destroy(body);
}

void Spring::onCollisionEnter(const eng::Collision& c) {
  bounce(c);
}
void Spring::onCollisionStay(const eng::Collision& c) {
  bounce(c);
}

void Spring::bounce(const eng::Collision& c) {
  if (fronzened) return;
  eng::Rigidbody* body = c.rigidbody;
  if (!body) return;
  eng::GameObject& other = body->gameObject();
  if (other.layer() == engine().resources().layers().index(TagLayer::LAYER_BODY)) return;
  if (!isValidSpringTarget(other)) return;
  eng::Vec3 v = body->velocity();
  body->setVelocity({v.x, velocity, v.z});
  // IsIdle also proves that anim is not null, and it keeps the repeated contact steps from
  // triggering the animation again mid-bounce.
  if (body->useGravity() && IsIdle()) anim->setTrigger("spring");
}
