#pragma once
// Base of every tool: the hand that floats in the level and fires its beam at the touch
// point. The level controller forwards the touch surface's press, drag and release here.
// Tool prefabs ("Hand/HandMOVE", "Hand/HandSCALE") carry the tool on the root; children
// hold the hand model, the shoot anchor (fingertip) and optionally the animator.
//
// What every tool does the same way lives here: the picking rays, turning the model, and the
// beam's life (one beam per tool; a new press removes a fading one at once, a release fades
// it and lets its object go 1 s later). Each tool keeps its own typed `laser`, since the
// scale tool's beam is of another kind.
#include <cstdint>
#include <typeindex>

#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "game/actors/effects/velk_laser_new1.h"

class Hand : public eng::Component {
 public:
  Hand() { setHooks(0); }
  static void describe(eng::Fields<Hand>& f);

  // Short buzz, then "Shoot" when there is an animator.
  virtual void onPointerDown();
  virtual void onDrag() {}
  // "Idle" when there is an animator.
  virtual void onPointerUp();

  // Optional; triggers "Shoot" and "Idle".
  eng::Ref<eng::Animator> animator;
  // The beam template the tool's beam is made from.
  eng::PrefabRef laserPrefab;
  // The fingertip the beam and the picking rays start from; the tool's own place without it.
  eng::Ref<eng::GameObject> shootAnchor;
  // The model that turns to face the target; the tool's own forward axis without it.
  eng::Ref<eng::GameObject> hand;

  // Seconds a put-away beam lingers (fading) before its object goes.
  static constexpr double kBeamLinger = 1.0;
  // Length of the forward ray of the scale and ice tools.
  static constexpr float kForwardRayLength = 100.0f;

 protected:
  // How far the aim ray reaches: without a limit, or only as far as the touch point.
  enum class AimReach { Unlimited, ToTouch };

  // The point on z = 0 under the pointer, read anew at every event.
  static eng::Vec3 touchPos();
  // Every layer but "MONEY": coins never block a beam.
  uint32_t beamMask() const;
  // Turns the model so its forward axis points at `point`, world up kept as up.
  void lookAt(eng::Vec3 point);
  // The shoot anchor's position, or the tool's own when the anchor is missing.
  eng::Vec3 anchorPosition() const;
  // The direction the model faces.
  eng::Vec3 aimForward() const;

  // From the shoot anchor toward the touch point (move, draw and gun tools).
  bool castAimRay(eng::RaycastHit& hit, uint32_t mask, AimReach reach = AimReach::Unlimited) const;
  // From the shoot anchor along the model's forward axis, 100 units, coins left out (scale and
  // ice tools; the model is turned first).
  bool castForwardRay(eng::RaycastHit& hit) const;
  // Removes the lock `obj` carries, which sets the hero escaping; false when it has none.
  static bool removeLock(eng::GameObject* obj);

  // Destroys the beam at once, fading or not, and forgets it.
  template <class Beam>
  void dropBeam(eng::Ref<Beam>& laser) {
    if (Beam* l = laser.get()) l->gameObject().destroy();
    laser.reset();
  }
  // The beam, made from the template at the shoot anchor (a child of the tool) when there is
  // none; null when the tool has no usable template.
  template <class Beam>
  Beam* ensureBeam(eng::Ref<Beam>& laser) {
    if (Beam* l = laser.get()) return l;
    eng::GameObject* beam = spawnBeam();
    if (!beam) return nullptr;
    laser.reset(beam->getComponentInChildren<Beam>());
    if (!laser) rejectBeam(beam, typeid(Beam));
    return laser.get();
  }
  // Lets the beam fade; its object goes kBeamLinger later. The reference is kept until the
  // next press drops it. Answers the fading beam, or null.
  template <class Beam>
  Beam* fadeBeam(eng::Ref<Beam>& laser) {
    Beam* l = laser.get();
    if (!l) return nullptr;
    l->DisablePrepare();
    l->gameObject().destroy(kBeamLinger);
    return l;
  }
  // The line beam's aim: the model turns to `end`, the beam is made if missing and redrawn
  // toward `end`.
  void updateBeam(eng::Ref<Velk_Laser_new1>& laser, eng::Vec3 end);

 private:
  eng::GameObject* spawnBeam();
  void rejectBeam(eng::GameObject* beam, std::type_index kind);

  bool warnedNoBeam_ = false;
};
