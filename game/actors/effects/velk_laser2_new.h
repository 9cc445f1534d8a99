#pragma once
// Particle beams: a row of stretched particles laid along the beam, the material told the
// start, end, length and dissolve amount ("_StartPoint", "_EndPoint", "_Distance", "_Scale",
// "_Dissolve"). Velk_Laser2_new (the scale tool's) aims itself along its forward axis down
// to the play plane z = 0; Velk_Laser2_Enemy (a shooting enemy's) fires MaxLength ahead.
//
// Template: assets/resources/Effects/BeamParticle.json (root: ParticleSystem with an Axis
// renderer and material "Effects/BeamParticle", plus this; children "Flash" and "Hit").
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"

class Velk_Laser2_new : public eng::Component {
 public:
  Velk_Laser2_new() { setHooks(kUpdate); }
  static void describe(eng::Fields<Velk_Laser2_new>& f);

  void start() override;
  void update() override;
  // Detaches and dissolves where it is (gone after 0.2 s); the tool destroys it after 1 s.
  void DisablePrepare();

  // Particles for a beam of length d: the row always covers the whole length.
  static int countFor(float d, float laserScale);

  float laserScale = 1.0f;
  eng::Color laserColor = eng::Color::white();
  eng::Ref<eng::GameObject> HitEffect;
  eng::Ref<eng::GameObject> FlashEffect;
  float HitOffset = 0.0f;

  bool UpdateSaver = false;
  eng::Ref<eng::ParticleSystem> laserPS;
  std::vector<eng::Ref<eng::ParticleSystem>> Flash;
  std::vector<eng::Ref<eng::ParticleSystem>> Hit;
  eng::Material* laserMat = nullptr;  // the renderer's own copy; lives with laserPS
  int particleCount = 0;
  std::vector<eng::Particle> particles;
  std::vector<eng::Vec3> particlesPositions;
  float dissovleTimer = 0.0f;
  bool startDissovle = false;

 protected:
  // The enemy beam fires MaxLength ahead; the scale beam aims at z = 0.
  virtual bool isEnemy() const { return false; }
  virtual float maxLength() const { return 0.0f; }

 private:
  void takeParts();
  bool taken_ = false;
};

class Velk_Laser2_Enemy : public Velk_Laser2_new {
 public:
  static void describe(eng::Fields<Velk_Laser2_Enemy>& f);

  // Set by the shooting enemy to the distance to its target.
  float MaxLength = 1.0f;

 protected:
  bool isEnemy() const override { return true; }
  float maxLength() const override { return MaxLength; }
};
