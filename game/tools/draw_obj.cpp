/*
 * Builds a drawn stroke piece by piece, then hands it to physics. drawStart must come first, since
 * it sets lastPos, the end from which addPosition measures its next bar. active comes last and
 * gives the finished root its body.
 */
#include "game/tools/draw_obj.h"

#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "game/data/util.h"
#include "game/level_play/tag_layer.h"

void DrawObj::describe(eng::Fields<DrawObj>& f) {
  f.field("barPrefab", &DrawObj::barPrefab);
  f.field("jointPrefab", &DrawObj::jointPrefab);
}

void DrawObj::drawStart(eng::Vec3 point) {
  lastPos = point;
  addJoint(point);
}

void DrawObj::addJoint(eng::Vec3 point) {
  // The template's own rotation is kept: it turns the cylinder to face the camera.
  if (eng::GameObject* joint = eng::instantiate(engine(), jointPrefab, &gameObject()))
    joint->transform().setPosition(point);
}

void DrawObj::addPosition(eng::Vec3 point) {
  eng::Vec3 v = point - lastPos;
  float len = v.length();
  // A bar of no length would be a flat collider with no direction; the point adds nothing.
  if (len < 1e-5f) return;
  // The bar sits at the midpoint and is stretched along its own x: from (0, 0, 0) to (3, 4, 0) it
  // gets x scale 5 and centre (1.5, 2, 0).
  if (eng::GameObject* bar = eng::instantiate(engine(), barPrefab, (point + lastPos) * 0.5f,
                                              eng::Quat::identity(), &gameObject())) {
    eng::Transform& t = bar->transform();
    eng::Vec3 s = t.localScale();
    t.setLocalScale({len, s.y, s.z});
    Util::rotateObj(t, eng::Vec3::right(), v);
  }
  addJoint(point);
  lastPos = point;
}

void DrawObj::active() {
  // The body doubles as the finished mark, so a repeated call changes nothing.
  if (getComponent<eng::Rigidbody>()) return;
  auto* rb = gameObject().addComponent<eng::Rigidbody>();
  rb->setMass(kMass);
  rb->setInterpolation(eng::RigidbodyInterpolation::Interpolate);
  rb->setCollisionDetectionMode(eng::CollisionDetectionMode::Continuous);
  rb->setConstraints(eng::RigidbodyConstraints::FreezePositionZ |
                     eng::RigidbodyConstraints::FreezeRotationX |
                     eng::RigidbodyConstraints::FreezeRotationY);
  // Leaving the draw layer makes the line an obstacle for the pen ray in HandDraw, which skips
  // only that layer.
  int def = engine().resources().layers().index(TagLayer::LAYER_DEFAULT);
  for (eng::Transform* child : transform().children()) child->gameObject().setLayer(def);
}
