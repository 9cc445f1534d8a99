/*
 * Draws beams as two-point lines whose texture tiling grows with their length. The aimed beam
 * works only when updateStatus() is called and ends at the first collider; the fixed one redraws
 * itself in update() until its timer runs out. Both keep the tiling in Length and apply it before
 * recomputing it, so the tiling shown is that of the previous redraw. UpdateSaver stops the
 * redrawing once the beam is put away, and LaserSaver limits how often a hidden line is switched
 * on.
 */
#include "game/actors/effects/velk_laser_new1.h"

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/actors/effects/beam_parts.h"

namespace {

using beam_parts::face;
using beam_parts::playIdle;
using beam_parts::stopPlaying;
using beam_parts::systemsIn;

// The line's points are world points; a renderer set to local space gets them converted.
void setPoint(eng::LineRenderer& line, int i, eng::Vec3 world) {
  // Index 1 must exist before the end point is written. The count is only ever raised, never cut
  // down.
  if (line.positionCount() < 2) line.setPositionCount(2);
  line.setPosition(i, line.useWorldSpace ? world : line.transform().inverseTransformPoint(world));
}

void applyTiling(eng::LineRenderer& line, const eng::Vec4& length) {
  eng::Material& m = line.material();
  m.setTextureScale("_MainTex", {length.x, length.y});
  m.setTextureScale("_Noise", {length.z, length.w});
}

// Called after both points are set, so a line that starts out disabled first appears in its right
// place. The saver is used up only when the line is really switched on; after that, a line
// disabled elsewhere stays hidden.
void showOnce(eng::LineRenderer& line, bool& saver) {
  if (!line.enabled() && !saver) {
    saver = true;
    line.setEnabled(true);
  }
}

}  // namespace

void Velk_Laser_new1::describe(eng::Fields<Velk_Laser_new1>& f) {
  f.field("HitEffect", &Velk_Laser_new1::HitEffect);
  f.field("HitOffset", &Velk_Laser_new1::HitOffset);
  f.field("useLaserRotation", &Velk_Laser_new1::useLaserRotation);
  f.field("MainTextureLength", &Velk_Laser_new1::MainTextureLength);
  f.field("NoiseTextureLength", &Velk_Laser_new1::NoiseTextureLength);
  f.field("Length", &Velk_Laser_new1::Length);
  f.method("DisablePrepare", &Velk_Laser_new1::DisablePrepare);
}

// updateStatus() returns at once while Laser is empty, so this has to run before the first aim.
void Velk_Laser_new1::awake() {
  Laser.reset(getComponent<eng::LineRenderer>());
  Effects = systemsIn(&gameObject());
  Hit = systemsIn(HitEffect.get());
}

void Velk_Laser_new1::updateStatus(eng::Vec3 endPos) {
  eng::LineRenderer* line = Laser.get();
  if (!line) return;
  // Done even after the beam is put away. The first call uses the values Length was loaded with,
  // since the new ones are worked out at the end.
  applyTiling(*line, Length);
  if (UpdateSaver) return;

  eng::Vec3 start = transform().position();
  setPoint(*line, 0, start);
  eng::Vec3 toEnd = endPos - start;
  float dist = toEnd.length();
  eng::GameObject* hitFx = HitEffect.get();
  eng::RaycastHit hit;
  float d;
  // A zero-length aim has no direction to cast along; it takes the miss branch, and d = 0 makes
  // both x tilings 0.
  if (dist > 0 && eng::Physics::raycast(engine(), start, toEnd, hit, dist)) {
    setPoint(*line, 1, hit.point);
    if (hitFx) {
      hitFx->transform().setPosition(hit.point + hit.normal * HitOffset);
      if (useLaserRotation)
        hitFx->transform().setRotation(transform().rotation());
      else
        face(hitFx->transform(), hit.point + hit.normal);
    }
    // A hit plays everything in Effects, while a miss stops only Hit, so other effects already
    // playing carry on.
    playIdle(Effects);
    d = hit.distance;
  } else {
    setPoint(*line, 1, endPos);
    if (hitFx) hitFx->transform().setPosition(endPos);
    stopPlaying(Hit);
    d = dist;
  }
  // With MainTextureLength 0.5 and a beam 8 long, the main texture repeats 4 times. The y and w
  // entries keep their data values.
  Length.x = MainTextureLength * d;
  Length.z = NoiseTextureLength * d;
  showOnce(*line, LaserSaver);
}

// UpdateSaver is what makes the hiding last: updateStatus() then returns before it can reach
// showOnce().
void Velk_Laser_new1::DisablePrepare() {
  if (eng::LineRenderer* line = Laser.get()) line->setEnabled(false);
  UpdateSaver = true;
  stopPlaying(Effects);
}

void Velk_Laser_gameLaser::describe(eng::Fields<Velk_Laser_gameLaser>& f) {
  f.field("HitEffect", &Velk_Laser_gameLaser::HitEffect);
  f.field("HitOffset", &Velk_Laser_gameLaser::HitOffset);
  f.field("useLaserRotation", &Velk_Laser_gameLaser::useLaserRotation);
  f.field("MaxLength", &Velk_Laser_gameLaser::MaxLength);
  f.field("MainTextureLength", &Velk_Laser_gameLaser::MainTextureLength);
  f.field("NoiseTextureLength", &Velk_Laser_gameLaser::NoiseTextureLength);
  f.field("autoDestoryTime", &Velk_Laser_gameLaser::autoDestoryTime);
  f.field("Length", &Velk_Laser_gameLaser::Length);
  f.method("DisablePrepare", &Velk_Laser_gameLaser::DisablePrepare);
}

void Velk_Laser_gameLaser::start() {
  Laser.reset(getComponent<eng::LineRenderer>());
  Effects = systemsIn(&gameObject());
  Hit = systemsIn(HitEffect.get());
  // The delay is read once, here, so changing autoDestoryTime after start() has no effect on the
  // running timer.
  engine().timers().after(
      autoDestoryTime, [this] { DisablePrepare(); }, this);
}

void Velk_Laser_gameLaser::update() {
  eng::LineRenderer* line = Laser.get();
  if (!line) return;
  applyTiling(*line, Length);
  if (UpdateSaver) return;
  eng::Vec3 start = transform().position();
  eng::Vec3 end = start + transform().forward() * MaxLength;
  setPoint(*line, 0, start);
  setPoint(*line, 1, end);
  if (eng::GameObject* hitFx = HitEffect.get()) hitFx->transform().setPosition(end);
  // With no ray there is never a hit to show, so the hit effect is moved to the far end but held
  // stopped.
  stopPlaying(Hit);
  Length.x = MainTextureLength * MaxLength;
  Length.z = NoiseTextureLength * MaxLength;
  showOnce(*line, LaserSaver);
}

void Velk_Laser_gameLaser::DisablePrepare() {
  if (eng::LineRenderer* line = Laser.get()) line->setEnabled(false);
  UpdateSaver = true;
  stopPlaying(Effects);
}
