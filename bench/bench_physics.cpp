// The physics step through the engine against the same bodies in a bare Bullet world, and a
// closest-hit ray through a row of colliders.
//
// Both step benchmarks build towers of boxes (10 × 10 columns, 10 high for 1000), let them
// fall and settle for 4 s of game time first, then time one 0.02 s step per iteration over a
// fixed number of iterations, so both time the same stretch of the same simulation.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

// 200 steps of 0.02 s are the 4 s of settling. The 300 timed steps cover the next 6 s.
constexpr int kWarmUpSteps = 200;
constexpr int kTimedSteps = 300;

// Fills one layer of 100 boxes before starting the next. Box 237 is column 37 on level 2, so it
// sits at (3.5, 3.0, -2.5). Unit boxes are left 0.5 apart sideways and 0.2 apart vertically, and
// the lowest start 0.1 above the ground, so the towers have to fall together first.
eng::Vec3 boxPlace(int i) {
  int column = i % 100;
  int level = i / 100;
  return {1.5f * static_cast<float>(column % 10) - 7.0f, 0.6f + 1.2f * static_cast<float>(level),
          1.5f * static_cast<float>(column / 10) - 7.0f};
}

void BM_EngineStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::Engine engine;
  engine.resources().setRoot(BEAMHAND_ASSETS);
  eng::PhysicsWorld::install(engine);
  eng::GameObject* ground = engine.createObject("Ground");
  // The slab is 1 thick, which puts its top at y = 0, the level boxPlace() counts from.
  ground->transform().setPosition({0, -0.5f, 0});
  ground->addComponent<eng::BoxCollider>()->setSize({60, 1, 60});
  for (int i = 0; i < n; ++i) {
    eng::GameObject* box = engine.createObject("Box");
    box->transform().setPosition(boxPlace(i));
    // No size or mass is set, so the comparison holds only while the component defaults match the
    // unit boxes of mass 1 in BM_RawBulletStep.
    box->addComponent<eng::BoxCollider>();
    box->addComponent<eng::Rigidbody>();
  }
  for (int i = 0; i < kWarmUpSteps; ++i) engine.step(eng::kFixedStepTicks);
  for (auto _ : state) engine.step(eng::kFixedStepTicks);
  state.counters["bodies"] = n;
}
BENCHMARK(BM_EngineStep)->Arg(1000)->Iterations(kTimedSteps)->Unit(benchmark::kMillisecond);

// Mirrors BM_EngineStep without the engine. The world keeps pointers to the four objects declared
// before it, so they must be destroyed after it, which the declaration order ensures.
void BM_RawBulletStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  // The engine's contact friction of 0.6, as Bullet multiplies it from both sides.
  const float friction = std::sqrt(0.6f);
  // Bullet does not own shapes or bodies. The bodies are declared after the shapes they point to,
  // so they are destroyed first.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  auto add = [&](btCollisionShape* shape, float mass, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    // Mass 0 makes a static body in Bullet, and its inertia stays zero. That is how the ground is
    // added.
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    // There is no motion state, so the start position has to come from the info and must be set
    // before the body is constructed.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    info.m_friction = friction;
    auto body = std::make_unique<btRigidBody>(info);
    // Settled boxes would otherwise fall asleep, and the timed steps would have little left to
    // simulate.
    body->forceActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
  };
  // Bullet takes half extents: these are the engine benchmark's 60 × 1 × 60 ground.
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(30, 0.5f, 30)));
  add(shapes.back().get(), 0, btVector3(0, -0.5f, 0));
  for (int i = 0; i < n; ++i) {
    // One shape per body, as the engine makes them.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
    eng::Vec3 p = boxPlace(i);
    add(shapes.back().get(), 1, btVector3(p.x, p.y, p.z));
  }
  // With 0 as the maximum of substeps, Bullet advances by exactly the given 0.02 s in one step
  // instead of dividing the time into its default 1/60 s steps.
  for (int i = 0; i < kWarmUpSteps; ++i) world.stepSimulation(0.02f, 0);
  for (auto _ : state) world.stepSimulation(0.02f, 0);
  // The bodies are destroyed before the world, so they have to leave it first.
  for (auto& b : bodies) world.removeRigidBody(b.get());
  state.counters["bodies"] = n;
}
BENCHMARK(BM_RawBulletStep)->Arg(1000)->Iterations(kTimedSteps)->Unit(benchmark::kMillisecond);

// The walls stand at x = 2 to 201 and are 0.5 thick. The ray runs through all of them, and the
// closest hit is the first face, at distance 1.75.
void BM_Raycast(benchmark::State& state) {
  eng::Engine engine;
  engine.resources().setRoot(BEAMHAND_ASSETS);
  eng::PhysicsWorld* world = eng::PhysicsWorld::install(engine);
  for (int i = 0; i < 200; ++i) {
    eng::GameObject* go = engine.createObject("Wall");
    go->transform().setPosition({2.0f + static_cast<float>(i), 0, 0});
    go->addComponent<eng::BoxCollider>()->setSize({0.5f, 2, 2});
  }
  engine.step(eng::kFixedStepTicks);
  eng::RaycastHit hit;
  for (auto _ : state) {
    bool found = world->raycast({0, 0.3f, 0}, {1, 0, 0}, hit);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(hit.distance);
  }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

}  // namespace

// The same row of walls in a collision-only world, with no solver or dynamics. The ray ends at x =
// 300, beyond the last wall, so the expected hit fraction is 1.75 / 300, about 0.0058.
void BM_RawBulletRaycast(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  for (int i = 0; i < 200; ++i) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.25f, 1, 1)));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    // The position is set before the object is added, because Bullet computes its broadphase box
    // from the transform at that point.
    o->getWorldTransform().setOrigin(btVector3(2.0f + static_cast<float>(i), 0, 0));
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
  }
  world.updateAabbs();
  for (auto _ : state) {
    // The callback keeps the closest fraction found so far. It is made anew for each ray, as a
    // reused one would reject hits no nearer than the last.
    btCollisionWorld::ClosestRayResultCallback cb(btVector3(0, 0.3f, 0), btVector3(300, 0.3f, 0));
    world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    benchmark::DoNotOptimize(cb.m_closestHitFraction);
  }
  // As with the bodies above, the objects are destroyed before the world and must be taken out
  // first.
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_RawBulletRaycast)->Unit(benchmark::kMicrosecond);
