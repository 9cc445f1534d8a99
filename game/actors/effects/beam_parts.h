#pragma once
// What the beams share: their particle systems by subtree, and turning an end effect.
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"

namespace beam_parts {

using Systems = std::vector<eng::Ref<eng::ParticleSystem>>;

// Every particle system in the subtree, inactive ones included.
Systems systemsIn(const eng::GameObject* root);
void playIdle(const Systems& systems);
void stopPlaying(const Systems& systems);
// Turns +z toward the point; straight up or down (where keeping world up is impossible) the
// effect's up leans toward the camera instead of keeping a stale rotation.
void face(eng::Transform& t, eng::Vec3 target);

}  // namespace beam_parts
