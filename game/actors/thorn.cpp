#include "game/actors/thorn.h"

#include "engine/assets/fields.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/enemy1.h"
#include "game/actors/man.h"
#include "game/level_play/tag_layer.h"

void Thorn::describe(eng::Fields<Thorn>&) {}

void Thorn::onCollisionEnter(const eng::Collision& c) {
  // The hero is the object of the body that touched, not the limb's collider.
  eng::GameObject* other = c.rigidbody ? &c.rigidbody->gameObject() : c.gameObject;
  if (!other) return;
  if (other->compareTag(TagLayer::TAG_MAN)) {
    if (Man* man = other->getComponent<Man>()) man->Die(true);
  } else if (other->compareTag(TagLayer::TAG_ENEMY)) {
    // The contact normal points from the guard into the thorns.
    eng::Vec3 away = c.contacts.empty() ? eng::Vec3{} : -c.contacts.front().normal;
    if (Enemy1* enemy = other->getComponent<Enemy1>()) enemy->dieOnThorns(away);
  }
}
