/*
 * Lays a row of still particles end to end along a beam each frame and tells the beam's material
 * where it starts and stops. update() picks an aim length, shortens it to the first collider met,
 * fills the row, then moves and plays the hit and flash effects. DisablePrepare() sets two flags
 * that redirect update(): UpdateSaver freezes the layout as last drawn, and startDissovle makes
 * each later frame advance the dissolve instead.
 */
#include "game/actors/effects/velk_laser2_new.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/actors/effects/beam_parts.h"

namespace {

using beam_parts::face;
using beam_parts::playIdle;
using beam_parts::stopPlaying;
using beam_parts::systemsIn;

eng::Vec4 point4(eng::Vec3 p) {
  return {p.x, p.y, p.z, 0};
}

// Long enough to outlive the 0.2 s dissolve; the row is laid anew every frame anyway.
constexpr float kParticleLife = 1.0f;

}  // namespace

void Velk_Laser2_new::describe(eng::Fields<Velk_Laser2_new>& f) {
  f.field("laserScale", &Velk_Laser2_new::laserScale);
  f.field("laserColor", &Velk_Laser2_new::laserColor);
  f.field("HitEffect", &Velk_Laser2_new::HitEffect);
  f.field("FlashEffect", &Velk_Laser2_new::FlashEffect);
  f.field("HitOffset", &Velk_Laser2_new::HitOffset);
  f.method("DisablePrepare", &Velk_Laser2_new::DisablePrepare);
}

void Velk_Laser2_Enemy::describe(eng::Fields<Velk_Laser2_Enemy>& f) {
  f.base<Velk_Laser2_new>();
  f.field("MaxLength", &Velk_Laser2_Enemy::MaxLength);
}

// Works as a ceiling of d / (2 * laserScale). With d = 5 and laserScale = 1, q is 2.5, which
// rounds to the even 2, and q > r adds one: 3 particles, 6 units of row. At q = 3.5 the rounding
// already gives 4 and nothing is added.
int Velk_Laser2_new::countFor(float d, float laserScale) {
  // The negated comparisons also turn NaN into an empty row.
  if (!(d > 0) || !(laserScale > 0) || !std::isfinite(d)) return 0;
  double q = static_cast<double>(d) / (2.0 * laserScale);
  double r = std::nearbyint(q);  // the default rounding mode: a half goes to the even one
  return static_cast<int>(r) + (q > r ? 1 : 0);
}

// Runs once, from whichever of start(), update() or DisablePrepare() comes first, so a beam put
// away before its first frame still has its parts. "_Scale" is set only here: changing laserScale
// later alters the row's spacing but not the material.
void Velk_Laser2_new::takeParts() {
  if (taken_) return;
  taken_ = true;
  laserPS.reset(getComponent<eng::ParticleSystem>());
  Flash = systemsIn(FlashEffect.get());
  Hit = systemsIn(HitEffect.get());
  laserMat = nullptr;
  if (eng::ParticleSystem* ps = laserPS.get())
    if (eng::ParticleSystemRenderer* r = ps->particleRenderer()) laserMat = &r->material();
  if (laserMat) laserMat->setFloat("_Scale", laserScale);
  if (!laserPS) eng::logError("kvt particle beam '{}' has no particle system", gameObject().name());
}

void Velk_Laser2_new::start() {
  takeParts();
}

void Velk_Laser2_new::update() {
  takeParts();
  eng::ParticleSystem* ps = laserPS.get();
  if (ps && !UpdateSaver) {
    eng::Vec3 pos = transform().position();
    eng::Vec3 fwd = transform().forward();
    if (laserMat) laserMat->setVector("_StartPoint", point4(pos));

    eng::Vec3 aimEnd;
    float aimLength;
    if (isEnemy()) {
      aimLength = std::max(maxLength(), 0.0f);
      aimEnd = pos + fwd * aimLength;
    } else {
      // Where the forward line meets z = 0; a beam turned away from the plane (or along
      // it) has no such point and draws nothing.
      float t = std::fabs(fwd.z) > 1e-6f ? (0.0f - pos.z) / fwd.z : -1.0f;
      // With pos.z = -10 and fwd.z = 0.5, t is 20 and the aim ends on the plane. The -1 fallback
      // makes the aim end at pos, so the length is 0, no ray is cast and countFor() gives 0.
      aimEnd = t >= 0 ? pos + fwd * t : pos;
      aimLength = eng::distance(pos, aimEnd);
    }
    eng::RaycastHit hit;
    bool hitSomething =
        aimLength > 0 && eng::Physics::raycast(engine(), pos, aimEnd - pos, hit, aimLength);
    float d = hitSomething ? hit.distance : aimLength;
    eng::Vec3 end = hitSomething ? hit.point : aimEnd;

    // The system's own limit wins over full coverage: a very long beam's row then stops short,
    // while "_Distance" still carries the full d.
    particleCount = std::min(countFor(d, laserScale), ps->maxParticles);
    particles.assign(particleCount, eng::Particle{});
    particlesPositions.resize(particleCount);
    for (int i = 0; i < particleCount; ++i) {
      eng::Particle& p = particles[i];
      // The spacing equals the particle's z size, so neighbours meet without gaps: at laserScale
      // 0.5 they sit at 0, 1, 2 and so on.
      p.position = {0, 0, 2 * laserScale * static_cast<float>(i)};
      p.velocity = eng::Vec3::zero();
      p.startSize = {0.001f, 0.001f, 2 * laserScale};
      p.startColor = laserColor;
      p.startLifetime = p.remainingLifetime = kParticleLife;
      particlesPositions[i] = p.position;
    }
    ps->setParticles(particles);
    if (laserMat) {
      laserMat->setFloat("_Distance", d);
      laserMat->setVector("_EndPoint", point4(end));
    }

    eng::GameObject* hitFx = HitEffect.get();
    if (hitSomething && !Hit.empty()) {
      if (hitFx) {
        hitFx->transform().setPosition(hit.point + hit.normal * HitOffset);
        face(hitFx->transform(), hit.point);
      }
      playIdle(Hit);
      if (isEnemy()) playIdle(Flash);
    } else if (!hitSomething) {
      if (hitFx) hitFx->transform().setPosition(end);
      stopPlaying(Hit);
    }
    // The scale beam flashes whether or not it hits; the enemy beam only on a hit, above.
    if (!isEnemy()) playIdle(Flash);
  }
  // Kept outside the UpdateSaver test, because DisablePrepare() sets both flags. The amount grows
  // by 5 a second: 0.5 after 0.1 s, 1 after 0.2 s.
  if (startDissovle) {
    dissovleTimer += engine().time().deltaTime();
    if (laserMat && laserPS) laserMat->setFloat("_Dissolve", dissovleTimer * 5.0f);
  }
}

void Velk_Laser2_new::DisablePrepare() {
  takeParts();
  transform().setParent(nullptr, true);
  dissovleTimer = 0;
  startDissovle = true;
  UpdateSaver = true;
  if (!Flash.empty() && !Hit.empty()) {
    stopPlaying(Hit);
    stopPlaying(Flash);
  }
}
