#pragma once
// A CPU particle system: emits from a point, cone or sphere along the object's +z at a rate
// per second (plus a burst at the start of each cycle), moves the particles by their
// velocity and gravity, and ages them. Particles can also be set directly (beams lay their
// own row). It simulates in the late-update phase, in game time unless useUnscaledTime.
//
// Drawing is the ParticleSystemRenderer on the same object (added with the system when
// missing), which holds the material and the sorting layer and order.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/render_component.h"

namespace eng {

class ParticleSystemRenderer;

struct Particle {
  // In the system's space (its object's local space when simulationSpace is Local).
  Vec3 position;
  Vec3 velocity;
  // Per axis; billboards use x and y, Axis mode draws z long and x wide.
  Vec3 startSize{1, 1, 1};
  Color startColor = Color::white();
  // Seconds; a particle dies when its remaining lifetime runs out.
  float startLifetime = 5.0f;
  float remainingLifetime = 5.0f;
  // Degrees, about the view axis (billboards).
  float rotation = 0.0f;
};

enum class ParticleSimulationSpace : uint8_t { Local, World };
enum class ParticleShape : uint8_t { Point, Cone, Sphere };

class ParticleSystem : public Component {
 public:
  ParticleSystem();
  static void describe(Fields<ParticleSystem>& f);

  // --- Main ---
  float duration = 5.0f;  // seconds of one emission cycle
  bool looping = true;
  bool playOnAwake = true;
  float startLifetime = 5.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  // With it the 3D size below replaces startSize.
  bool useStartSize3D = false;
  Vec3 startSize3D{1, 1, 1};
  Color startColor = Color::white();
  float gravityModifier = 0.0f;  // times 9.81 m/s^2 downward
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  int maxParticles = 1000;
  bool useUnscaledTime = false;

  // --- Emission ---
  bool emissionEnabled = true;
  float rateOverTime = 10.0f;  // particles per second
  int burstCount = 0;          // emitted at the start of every cycle

  // --- Shape ---
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25.0f;  // cone half-angle in degrees
  float shapeRadius = 1.0f;  // cone base or sphere radius

  // --- Over lifetime: colour and size blend from the start values toward these ---
  Color endColorMultiplier = Color::white();
  float endSizeMultiplier = 1.0f;

  // --- Control ---
  // Starts (or resumes) emitting, also in child systems when `withChildren`.
  void play(bool withChildren = true);
  // Stops emitting; with `clear` the particles go at once, else they live out their lives.
  void stop(bool withChildren = true, bool clear = false);
  void clear(bool withChildren = true);
  // Playing from play() until stop(), or until a non-looping cycle ended and its particles
  // died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emissionEnabled; }
  // Has live particles or is playing.
  bool isAlive() const { return playing_ || !particles_.empty(); }
  // Seconds into the current cycle.
  float time() const { return cycleTime_; }

  // --- Particles ---
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Replaces the live particles with the first `count` of `ps` (all when negative), capped
  // at maxParticles. They age and move like emitted ones.
  void setParticles(std::span<const Particle> ps, int count = -1);
  // Copies the live particles; returns how many.
  int getParticles(std::vector<Particle>& out) const;
  // Emits `count` particles now, as emission would.
  void emit(int count);

  // Advances by `dt` seconds (the late-update hook calls it with the frame's time).
  void simulate(float dt);

  ParticleSystemRenderer* particleRenderer() const;
  // For bindings in data ("Play", "Stop"): with children, stop keeps the particles.
  void playAll();
  void stopAll();

  void awake() override;
  void onEnable() override;
  void lateUpdate() override;

 private:
  void emitOne();
  float random01();

  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  bool burstDone_ = false;
  uint32_t rng_ = 0x9e3779b9u;
};

enum class ParticleRenderMode : uint8_t {
  // A square facing the camera, startSize x by y.
  Billboard,
  // A band along the system's +z axis (through the particle's position), size.z long and
  // size.x wide, turned about that axis to face the camera: 3D sizes such as
  // (0.001, 0.001, 2) draw as a stretched segment (the particle beam; its shader adds
  // "_Width").
  Axis,
  // A band along the particle's velocity, lengthScale times its size long.
  Stretch,
};

class ParticleSystemRenderer : public RenderComponent {
 public:
  static void describe(Fields<ParticleSystemRenderer>& f);

  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  float lengthScale = 2.0f;  // Stretch mode

  Bounds bounds() const override;
  void collect(DrawSink& sink) override;

 protected:
  const std::shared_ptr<Material>& defaultMaterial() const override;
};

}  // namespace eng
