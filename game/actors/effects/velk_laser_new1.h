#pragma once
// The line beam of the move (and later ice, draw, gun) tools: a two-point line from the
// beam's own position to where the aim stops at the first collider, its "_MainTex" and
// "_Noise" tiled by the beam's length, sparks at the hit point. It draws; it decides nothing.
//
// Template: assets/resources/Effects/BeamLine.json (root: LineRenderer + this; children
// "Start" and "Hit" with particle systems; material "Effects/BeamLine").
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"

class Velk_Laser_new1 : public eng::Component {
 public:
  Velk_Laser_new1() { setHooks(0); }
  static void describe(eng::Fields<Velk_Laser_new1>& f);

  void awake() override;

  // Redraws toward `endPos`; the tools call it at every event of a touch.
  void updateStatus(eng::Vec3 endPos);
  // Hides the line and stops the effects; the tool destroys the object after 1 s.
  void DisablePrepare();

  // Data.
  eng::Ref<eng::GameObject> HitEffect;
  float HitOffset = 0.0f;
  bool useLaserRotation = false;
  float MainTextureLength = 1.0f;
  float NoiseTextureLength = 1.0f;
  // Main x, main y, noise x, noise y tiling; x entries follow the beam's length.
  eng::Vec4 Length{1, 1, 1, 1};

  // Taken from the object when it is created.
  eng::Ref<eng::LineRenderer> Laser;
  std::vector<eng::Ref<eng::ParticleSystem>> Effects;
  std::vector<eng::Ref<eng::ParticleSystem>> Hit;
  bool LaserSaver = false;
  bool UpdateSaver = false;
};

// A straight beam of fixed length along its forward axis that puts itself away after
// autoDestoryTime; level objects carry it. No ray: it passes through everything.
class Velk_Laser_gameLaser : public eng::Component {
 public:
  Velk_Laser_gameLaser() { setHooks(kUpdate); }
  static void describe(eng::Fields<Velk_Laser_gameLaser>& f);

  void start() override;
  void update() override;
  void DisablePrepare();

  eng::Ref<eng::GameObject> HitEffect;
  float HitOffset = 0.0f;  // kept for data symmetry with the line beam; unused
  bool useLaserRotation = false;
  float MaxLength = 1.0f;
  float MainTextureLength = 1.0f;
  float NoiseTextureLength = 1.0f;
  float autoDestoryTime = 0.2f;
  eng::Vec4 Length{1, 1, 1, 1};

  eng::Ref<eng::LineRenderer> Laser;
  std::vector<eng::Ref<eng::ParticleSystem>> Effects;
  std::vector<eng::Ref<eng::ParticleSystem>> Hit;
  bool LaserSaver = false;
  bool UpdateSaver = false;
};
