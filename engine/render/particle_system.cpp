/*
 * Simulates particles on the CPU and draws each as one quad. lateUpdate() passes the frame time to
 * simulate(), which first ages and moves the living particles and then, while the system plays,
 * adds new ones through emitOne(). The renderer on the same object, added by awake() if missing,
 * reads the same particle list and writes four vertices per particle to the sink's stream. Both
 * sides must agree on simulationSpace: local particles are stored in the object's space and
 * transformed only for drawing, world particles are stored as they are drawn.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/draw_sink.h"

namespace eng {

namespace {
constexpr EnumEntry<ParticleSimulationSpace> kSpaces[] = {
    {"Local", ParticleSimulationSpace::Local},
    {"World", ParticleSimulationSpace::World},
};
constexpr EnumEntry<ParticleShape> kShapes[] = {
    {"Point", ParticleShape::Point},
    {"Cone", ParticleShape::Cone},
    {"Sphere", ParticleShape::Sphere},
};
constexpr EnumEntry<ParticleRenderMode> kModes[] = {
    {"Billboard", ParticleRenderMode::Billboard},
    {"Axis", ParticleRenderMode::Axis},
    {"Stretch", ParticleRenderMode::Stretch},
};
constexpr float kGravity = 9.81f;
}  // namespace

ParticleSystem::ParticleSystem() {
  setHooks(kLateUpdate);
  // Each system its own sequence, the same in every run of the same scene.
  rng_ ^= static_cast<uint32_t>(instanceId() * 2654435761u);
  // Zero is a dead end for xorshift, since shifting and xoring 0 gives 0 again; random01() would
  // return 0 for good.
  if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::describe(Fields<ParticleSystem>& f) {
  f.field("duration", &ParticleSystem::duration)
      .field("looping", &ParticleSystem::looping)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("startSize", &ParticleSystem::startSize)
      .field("useStartSize3D", &ParticleSystem::useStartSize3D)
      .field("startSize3D", &ParticleSystem::startSize3D)
      .field("startColor", &ParticleSystem::startColor)
      .field("gravityModifier", &ParticleSystem::gravityModifier)
      .field("simulationSpace", &ParticleSystem::simulationSpace, kSpaces)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
      .field("emissionEnabled", &ParticleSystem::emissionEnabled)
      .field("rateOverTime", &ParticleSystem::rateOverTime)
      .field("burstCount", &ParticleSystem::burstCount)
      .field("shape", &ParticleSystem::shape, kShapes)
      .field("shapeAngle", &ParticleSystem::shapeAngle)
      .field("shapeRadius", &ParticleSystem::shapeRadius)
      .field("endColorMultiplier", &ParticleSystem::endColorMultiplier)
      .field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
      .method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::playAll))
      .method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::stopAll));
}

void ParticleSystem::playAll() {
  play(true);
}
void ParticleSystem::stopAll() {
  stop(true, false);
}

void ParticleSystem::awake() {
  if (!getComponent<ParticleSystemRenderer>()) gameObject().addComponent<ParticleSystemRenderer>();
}

// Starts this system alone, as children follow their own playOnAwake. A system disabled while
// playing picks up its cycle where it was, because play() resets the clock only when stopped.
void ParticleSystem::onEnable() {
  if (playOnAwake) play(false);
}

ParticleSystemRenderer* ParticleSystem::particleRenderer() const {
  return getComponent<ParticleSystemRenderer>();
}

// Calling this on a playing system does not restart its cycle but still reaches the children.
// Particles left from an earlier run are kept.
void ParticleSystem::play(bool withChildren) {
  if (!playing_) {
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    burstDone_ = false;
  }
  if (withChildren)
    for (ParticleSystem* c : gameObject().getComponentsInChildren<ParticleSystem>())
      if (c != this) c->play(false);
}

// Without clearParticles the living particles fly on to the end of their lifetime, because
// simulate() moves them before it looks at playing_.
void ParticleSystem::stop(bool withChildren, bool clearParticles) {
  playing_ = false;
  if (clearParticles) particles_.clear();
  if (withChildren)
    for (ParticleSystem* c : gameObject().getComponentsInChildren<ParticleSystem>())
      if (c != this) c->stop(false, clearParticles);
}

void ParticleSystem::clear(bool withChildren) {
  particles_.clear();
  if (withChildren)
    for (ParticleSystem* c : gameObject().getComponentsInChildren<ParticleSystem>())
      if (c != this) c->clear(false);
}

// A negative count takes the whole span. The result is capped by maxParticles: 10 particles with
// count 5 and a maximum of 3 keep the first 3. The span must not view this system's own list,
// which assign() overwrites; edit a copy from getParticles() instead.
void ParticleSystem::setParticles(std::span<const Particle> ps, int count) {
  size_t n = count < 0 ? ps.size() : std::min(ps.size(), static_cast<size_t>(count));
  n = std::min(n, static_cast<size_t>(std::max(0, maxParticles)));
  particles_.assign(ps.begin(), ps.begin() + static_cast<std::ptrdiff_t>(n));
}

int ParticleSystem::getParticles(std::vector<Particle>& out) const {
  out = particles_;
  return particleCount();
}

float ParticleSystem::random01() {
  // xorshift32: cheap and the same on every platform.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // Keeps the top 24 bits, as many as a float holds exactly, so the result stays below 1. Dividing
  // all 32 bits could round up to 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::emitOne() {
  if (particleCount() >= maxParticles) return;
  Vec3 dir{0, 0, 1}, pos;
  switch (shape) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Cone: {
      float a = 2 * kPi * random01();
      // The square root spreads points evenly over the disc: a quarter of the area lies within
      // half the radius, and a random value of 0.25 gives just that half. Without it they would
      // crowd the centre.
      float r = shapeRadius * std::sqrt(random01());
      // Sideways speed per unit of forward speed at the rim. At 45 degrees it is 1, so a rim
      // particle leaves at 45 degrees and a central one straight ahead. The clamp keeps tan() away
      // from 90 degrees, where it grows without bound.
      float spread = std::tan(std::clamp(shapeAngle, 0.0f, 89.0f) * kDeg2Rad);
      pos = {r * std::cos(a), r * std::sin(a), 0};
      // Directions fan out with the distance from the axis, as from a cone's apex.
      Vec3 off =
          shapeRadius > 0 ? pos / shapeRadius : Vec3{std::cos(a), std::sin(a), 0} * random01();
      dir = Vec3{off.x * spread, off.y * spread, 1}.normalized();
      break;
    }
    case ParticleShape::Sphere: {
      float z = random01() * 2 - 1, a = 2 * kPi * random01();
      float s = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {s * std::cos(a), s * std::sin(a), z};
      // The cube root does for volume what the square root does for the disc: an eighth of the
      // ball lies within half the radius, and 0.125 maps to 0.5.
      pos = dir * (shapeRadius * std::cbrt(random01()));
      break;
    }
  }
  Particle p;
  p.position = pos;
  p.velocity = dir * startSpeed;
  // Position takes the full transform but velocity only the rotation, so the object's scale does
  // not change the speed. From here on the particle no longer follows the object.
  if (simulationSpace == ParticleSimulationSpace::World) {
    const Mat4& m = transform().localToWorld();
    p.position = m.transformPoint(pos);
    p.velocity = transform().rotation() * p.velocity;
  }
  p.startSize = useStartSize3D ? startSize3D : Vec3{startSize, startSize, startSize};
  p.startColor = startColor;
  // The lower limit keeps the lifetime above zero, so a new particle is not already expired and
  // the age can be found by division.
  p.startLifetime = p.remainingLifetime = std::max(0.0001f, startLifetime);
  particles_.push_back(p);
}

void ParticleSystem::emit(int count) {
  for (int i = 0; i < count; ++i) emitOne();
}

// Moving comes before emitting, so a new particle is first drawn at its birthplace and ages from
// the next step on. A negative dt counts as 0.
void ParticleSystem::simulate(float dt) {
  if (dt < 0) dt = 0;
  if (!particles_.empty()) {
    Vec3 g{0, -kGravity * gravityModifier * dt, 0};
    // Gravity points down in the world, so for local particles it is turned into the object's
    // space; otherwise a tilted object would tilt the fall.
    if (simulationSpace == ParticleSimulationSpace::Local && gravityModifier != 0)
      g = transform().inverseTransformDirection(g);
    for (Particle& p : particles_) {
      p.remainingLifetime -= dt;
      p.velocity += g;
      p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0; }),
                     particles_.end());
  }
  if (!playing_) return;
  if (cycleTime_ >= duration && !looping) {
    // The cycle is over: the system plays on until its last particle dies.
    if (particles_.empty()) playing_ = false;
    return;
  }
  if (!emissionEnabled) return;
  if (!burstDone_) {
    emit(burstCount);
    burstDone_ = true;
  }
  float step = dt;
  // A single cycle emits only for the time it has left: with duration 1, cycleTime_ 0.95 and dt
  // 0.1, step is 0.05.
  if (!looping) step = std::min(dt, std::max(0.0f, duration - cycleTime_));
  // Carries the fraction of a particle over to later steps. At rate 10 and steps of 0.016 s the
  // debt grows by 0.16; the seventh step reaches 1.12, emits one and keeps 0.12. Particles refused
  // at maxParticles are dropped, not owed.
  emitDebt_ += rateOverTime * step;
  int n = static_cast<int>(emitDebt_);
  emitDebt_ -= static_cast<float>(n);
  emit(n);
  cycleTime_ += dt;
  if (looping && duration > 0 && cycleTime_ >= duration) {
    // Keeps the overshoot so that loops do not drift: 1.25 with duration 1 goes on from 0.25. The
    // new cycle's burst comes with the next step.
    cycleTime_ = std::fmod(cycleTime_, duration);
    burstDone_ = false;
  }
}

void ParticleSystem::lateUpdate() {
  Time& t = engine().time();
  simulate(useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

// --- Renderer ---

void ParticleSystemRenderer::describe(Fields<ParticleSystemRenderer>& f) {
  f.base<RenderComponent>()
      .field("renderMode", &ParticleSystemRenderer::renderMode, kModes)
      .field("lengthScale", &ParticleSystemRenderer::lengthScale);
}

const std::shared_ptr<Material>& ParticleSystemRenderer::defaultMaterial() const {
  static const std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>("particles/additive");
    d->setName("Default-Particle");
    return d;
  }();
  return m;
}

Bounds ParticleSystemRenderer::bounds() const {
  auto* ps = getComponent<ParticleSystem>();
  if (!ps || ps->particles().empty()) return RenderComponent::bounds();
  const bool local = ps->simulationSpace == ParticleSimulationSpace::Local;
  const Mat4& m = transform().localToWorld();
  float big = 0;
  Bounds b;
  bool first = true;
  for (const Particle& p : ps->particles()) {
    Vec3 w = local ? m.transformPoint(p.position) : p.position;
    // The box starts at the first particle, as one begun at the origin would always reach back to
    // it.
    if (first)
      b = {w, {}};
    else
      b.encapsulate(w);
    first = false;
    big = std::fmax(big, std::fmax(p.startSize.x, std::fmax(p.startSize.y, p.startSize.z)));
  }
  b.extents += Vec3{big, big, big} * 0.5f;
  return b;
}

void ParticleSystemRenderer::collect(DrawSink& sink) {
  auto* ps = getComponent<ParticleSystem>();
  if (!ps || ps->particles().empty()) return;
  const auto& parts = ps->particles();
  const bool local = ps->simulationSpace == ParticleSimulationSpace::Local;
  const Mat4& m = transform().localToWorld();
  const Vec3 scale = local ? transform().lossyScale() : Vec3::one();
  // Magnitudes only, so a mirrored object with a negative scale does not turn its quads inside
  // out.
  const float sx = std::fabs(scale.x), sz = std::fabs(scale.z);
  const Vec3 axisWorld = local ? m.transformVector({0, 0, 1}).normalized() : Vec3{0, 0, 1};

  sink.beginStream();
  uint32_t base = sink.vertexBase();
  StreamVertex* v = sink.addVertices(parts.size() * 4);
  for (size_t i = 0; i < parts.size(); ++i) {
    const Particle& p = parts[i];
    // Runs from 0 at birth to 1 at death. With lifetime 2 and 0.5 left it is 0.75, and an
    // endSizeMultiplier of 0 then leaves a quarter of the size.
    const float age = p.startLifetime > 0 ? clamp01(1 - p.remainingLifetime / p.startLifetime) : 0;
    const float grow = lerpf(1, ps->endSizeMultiplier, age);
    const Color mul = lerp(Color::white(), ps->endColorMultiplier, age);
    const Color c{p.startColor.r * mul.r, p.startColor.g * mul.g, p.startColor.b * mul.b,
                  p.startColor.a * mul.a};
    const Vec3 centre = local ? m.transformPoint(p.position) : p.position;
    StreamVertex* q = v + i * 4;
    Vec3 along, across, side;
    if (renderMode == ParticleRenderMode::Billboard) {
      float ca = std::cos(p.rotation * kDeg2Rad), sa = std::sin(p.rotation * kDeg2Rad);
      Vec3 r = sink.cameraRight * ca + sink.cameraUp * sa;
      Vec3 u = sink.cameraUp * ca - sink.cameraRight * sa;
      across = r * (p.startSize.x * sx * grow * 0.5f);
      along = u * (p.startSize.y * std::fabs(scale.y) * grow * 0.5f);
      side = -sink.cameraForward;
    } else {
      Vec3 axis = axisWorld;
      float length = p.startSize.z * sz * grow;
      if (renderMode == ParticleRenderMode::Stretch) {
        Vec3 vel = local ? m.transformVector(p.velocity) : p.velocity;
        // A particle almost at rest has no usable direction, so it falls back to the system's z
        // axis.
        axis = vel.sqrLength() > 1e-10f ? vel.normalized() : axisWorld;
        length = p.startSize.x * sx * grow * lengthScale;
      }
      // At right angles to both the axis and the line to the camera, so the quad swings about its
      // axis to show its broad side.
      side = cross(axis, (sink.cameraPosition - centre).normalized()).normalized();
      // The cross product vanishes when the axis points straight at the camera. A unit vector has
      // squared length 1, so a value under 0.5 means no direction was found.
      if (side.sqrLength() < 0.5f) side = sink.cameraUp;
      along = axis * (length * 0.5f);
      across = side * (p.startSize.x * sx * grow * 0.5f);
    }
    // bottom-left, top-left, top-right, bottom-right with "up" along the particle.
    q[0] = {centre - across - along, side, {0, 0}, c};
    q[1] = {centre - across + along, side, {0, 1}, c};
    q[2] = {centre + across + along, side, {1, 1}, c};
    q[3] = {centre + across - along, side, {1, 0}, c};
    // The side slot tells the beam shader which way to widen; the sign picks the edge.
    if (renderMode != ParticleRenderMode::Billboard) q[0].normal = q[1].normal = -side;
    sink.addQuad(base + static_cast<uint32_t>(i) * 4);
  }
  sink.drawStream(drawnMaterial(), *this, DrawRecord::Kind::Particles,
                  static_cast<int>(parts.size()));
}

}  // namespace eng
