/*
 * Gathers particle systems into lists that can be started or stopped together, and aims a
 * transform at a point.
 */
#include "game/actors/effects/beam_parts.h"

namespace beam_parts {

Systems systemsIn(const eng::GameObject* root) {
  Systems out;
  if (root)
    for (eng::ParticleSystem* ps : root->getComponentsInChildren<eng::ParticleSystem>(true))
      out.emplace_back(ps);
  return out;
}

void playIdle(const Systems& systems) {
  // Skips systems that are gone or already playing, so repeated calls do not restart them.
  for (const auto& r : systems)
    if (eng::ParticleSystem* ps = r.get(); ps && !ps->isPlaying()) ps->play(false);
}

void stopPlaying(const Systems& systems) {
  for (const auto& r : systems)
    if (eng::ParticleSystem* ps = r.get(); ps && ps->isPlaying()) ps->stop(false);
}

void face(eng::Transform& t, eng::Vec3 target) {
  eng::Vec3 dir = target - t.position();
  if (dir.length() < 1e-6f) return;
  // The cross product of unit vectors has the sine of their angle as its length, so this catches
  // directions within about 0.006 degrees of vertical.
  if (eng::cross(dir.normalized(), eng::Vec3::up()).length() < 1e-4f)
    t.setRotation(eng::Quat::lookRotation(dir, eng::Vec3::back()));
  else
    t.lookAt(target);
}

}  // namespace beam_parts
