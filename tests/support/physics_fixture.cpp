/*
 * Builds physics scenes on a real engine and records what its contact callbacks report. The scene
 * helpers create an object, place it and attach a collider, with a rigid body as well for boxes
 * and balls; steps() and frames() then advance the engine. A ContactRecorder attached to an object
 * adds one entry per callback, which tests read back as counts or lines.
 */
#include "tests/support/physics_fixture.h"

#include "engine/assets/layers.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"

namespace eng {

PhysicsScene::PhysicsScene(PhysicsSettings settings) {
  // layer() and mask() look names up through these resources, so the root has to be set before
  // objects are built.
  engine_.resources().setRoot(BEAMHAND_ASSETS);
  world_ = PhysicsWorld::install(engine_, settings);
}

PhysicsScene::~PhysicsScene() = default;

GameObject* PhysicsScene::wall(std::string name, Vec3 center, Vec3 size, std::string_view layer) {
  GameObject* go = engine_.createObject(std::move(name));
  go->setLayer(this->layer(layer));
  go->transform().setPosition(center);
  go->addComponent<BoxCollider>()->setSize(size);
  return go;
}

GameObject* PhysicsScene::ground() {
  // The centre is half the height below zero, so the top is at -0.5 + 0.5 = 0; the floor reaches
  // 25 units each way from the origin.
  return wall("Ground", {0, -0.5f, 0}, {50, 1, 50});
}

GameObject* PhysicsScene::box(std::string name, Vec3 center, Vec3 size, float mass) {
  GameObject* go = engine_.createObject(std::move(name));
  go->transform().setPosition(center);
  go->addComponent<BoxCollider>()->setSize(size);
  go->addComponent<Rigidbody>()->setMass(mass);
  return go;
}

GameObject* PhysicsScene::ball(std::string name, Vec3 center, float radius, float mass) {
  GameObject* go = engine_.createObject(std::move(name));
  go->transform().setPosition(center);
  go->addComponent<SphereCollider>()->setRadius(radius);
  go->addComponent<Rigidbody>()->setMass(mass);
  return go;
}

GameObject* PhysicsScene::triggerBox(std::string name, Vec3 center, Vec3 size,
                                     std::string_view layer) {
  GameObject* go = wall(std::move(name), center, size, layer);
  go->getComponent<BoxCollider>()->setIsTrigger(true);
  return go;
}

void PhysicsScene::steps(int n) {
  for (int i = 0; i < n; ++i) engine_.step(kFixedStepTicks);
}

void PhysicsScene::frames(int n) {
  // 50 ticks are 1/60 s, so a 0.02 s physics step is 60 ticks: six frames give 300 ticks, enough
  // for five steps.
  for (int i = 0; i < n; ++i) engine_.step(50);
}

int PhysicsScene::layer(std::string_view name) {
  int i = engine_.resources().layers().index(name);
  // An unknown name has a negative index and falls back to layer 0.
  return i < 0 ? 0 : i;
}

uint32_t PhysicsScene::mask(std::initializer_list<std::string_view> names) {
  return engine_.resources().layers().mask(names);
}

int ContactRecorder::count(std::string_view kind) const {
  int n = 0;
  for (const Entry& e : entries) n += e.kind == kind;
  return n;
}

int ContactRecorder::count(std::string_view kind, std::string_view other) const {
  int n = 0;
  for (const Entry& e : entries) n += e.kind == kind && e.other == other;
  return n;
}

std::vector<std::string> ContactRecorder::lines() const {
  std::vector<std::string> out;
  for (const Entry& e : entries) out.push_back(e.kind + " " + e.other);
  return out;
}

void ContactRecorder::add(const char* kind, const std::string& other, int contacts) {
  PhysicsWorld* w = engine().module<PhysicsWorld>();
  // Without a physics module the step is recorded as 0.
  entries.push_back({kind, other, w ? w->stepCount() : 0, contacts});
}

void ContactRecorder::onCollisionEnter(const Collision& c) {
  add("collisionEnter", c.gameObject->name(), static_cast<int>(c.contacts.size()));
  // Runs after the entry is added, so the hook already finds this contact in entries.
  if (onCollision) onCollision(c);
}
void ContactRecorder::onCollisionStay(const Collision& c) {
  add("collisionStay", c.gameObject->name(), static_cast<int>(c.contacts.size()));
}
void ContactRecorder::onCollisionExit(const Collision& c) {
  add("collisionExit", c.gameObject->name(), 0);
}
void ContactRecorder::onTriggerEnter(Collider& c) {
  add("triggerEnter", c.gameObject().name(), 0);
  if (onTrigger) onTrigger(c);
}
void ContactRecorder::onTriggerStay(Collider& c) {
  add("triggerStay", c.gameObject().name(), 0);
}
void ContactRecorder::onTriggerExit(Collider& c) {
  add("triggerExit", c.gameObject().name(), 0);
}

}  // namespace eng
