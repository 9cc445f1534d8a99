/*
 * Keeps a list of the bodies inside the trigger and applies lift and drag to them each physics
 * step. onTriggerEnter sorts arrivals and fills the list, onTriggerExit removes entries and resets
 * the drag, and toIce ends the cycle for good through isIce.
 */
#include "game/actors/water.h"

#include <algorithm>

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/actors/enemy1.h"
#include "game/actors/man.h"
#include "game/actors/spring.h"
#include "game/level_play/tag_layer.h"

Water::Water() {
  setHooks(kFixedUpdate);
}

void Water::describe(eng::Fields<Water>& f) {
  f.base<HandDealIce>();
  f.field("g", &Water::g);
  f.field("density", &Water::density);
  f.field("waterDrag", &Water::waterDrag);
  f.field("waterTop", &Water::waterTop);
  f.field("iceMat", &Water::iceMat);
  f.field("isIce", &Water::isIce);
}

void Water::fixedUpdate() {
  if (isIce) return;
  // calFloatage never changes the list, so plain indices are safe.
  for (size_t i = 0; i < objInWater.size(); ++i) {
    eng::Rigidbody* rb = objInWater[i].get();
    if (!rb) continue;
    calFloatage(*rb);
    rb->setDrag(waterDrag);
  }
}

// Lift grows with depth up to the body's full height, then stays constant. A body of height 1
// centred at 0.2 under a surface at 0.5 has its bottom at -0.3 and depth 0.8; in a pool scaled 4
// by 1, with the default g and density, the force is 0.8 * 4 * 9.81 = 31.392.
void Water::calFloatage(eng::Rigidbody& rb) {
  eng::Transform& body = rb.transform();
  // The height is the object's y scale, not its collider's size.
  float bodyHeight = body.localScale().y;
  float bottom = body.position().y - bodyHeight * 0.5f;
  eng::GameObject* top = waterTop.get();
  float surface = top ? top->transform().position().y : transform().position().y;
  if (surface <= bottom) return;
  float depth = std::min(surface - bottom, bodyHeight);
  eng::Vec3 s = transform().localScale();
  rb.addForce({0, depth * (s.x * g * density * s.z), 0}, eng::ForceMode::Force);
}

void Water::onTriggerEnter(eng::Collider& other) {
  eng::GameObject& obj = other.gameObject();
  if (obj.compareTag(TagLayer::TAG_MAN)) {
    if (Man* man = obj.getComponent<Man>()) man->Die(true);
    return;
  }
  // Tested before the body is listed, so a spring never gets lift or drag.
  if (obj.getComponent<Spring>()) return;
  if (obj.compareTag(TagLayer::TAG_ENEMY)) {
    // The guard keeps its body, so its remains float like any body.
    if (Enemy1* enemy = obj.getComponent<Enemy1>()) enemy->drown();
  }
  if (eng::Rigidbody* rb = obj.getComponent<eng::Rigidbody>()) objInWater.emplace_back(rb);
}

void Water::onTriggerExit(eng::Collider& other) {
  eng::Rigidbody* rb = other.gameObject().getComponent<eng::Rigidbody>();
  if (!rb) return;
  rb->setDrag(0);
  // Removes one entry per exit, matching the one added per entry. If another entry for the body
  // remains, the next physics step sets its drag again.
  auto it = std::find_if(objInWater.begin(), objInWater.end(),
                         [rb](const eng::Ref<eng::Rigidbody>& r) { return r.get() == rb; });
  if (it != objInWater.end()) objInWater.erase(it);
}

void Water::toIce() {
  if (isIce) return;
  isIce = true;
  if (auto* r = getComponent<eng::MeshRenderer>(); r && iceMat.value)
    r->setSharedMaterial(iceMat.value);
  // Made solid, so things now rest on the pool instead of entering it.
  if (auto* col = getComponent<eng::Collider>()) col->setIsTrigger(false);
  // Without their bodies the floating objects stay put. The list itself is kept, but fixedUpdate
  // no longer reads it.
  for (const eng::Ref<eng::Rigidbody>& ref : objInWater)
    if (eng::Rigidbody* rb = ref.get()) engine().destroy(rb);
}
