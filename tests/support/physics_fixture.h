#pragma once
// A small engine with physics for tests: build boxes and balls in code, step the world a
// known number of times, and read what the contact callbacks said.
//
//   PhysicsScene s;
//   s.ground();
//   GameObject* box = s.box("Box", {0, 3, 0});
//   s.steps(100);
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace eng {

class PhysicsScene {
 public:
  // The layer table comes from the game's assets (resources/Physics/Layers.json).
  explicit PhysicsScene(PhysicsSettings settings = {});
  ~PhysicsScene();

  Engine& engine() { return engine_; }
  PhysicsWorld& world() { return *world_; }

  // A static box; `layer` by name.
  GameObject* wall(std::string name, Vec3 center, Vec3 size, std::string_view layer = "Default");
  // A 50 × 1 × 50 static floor whose top is at y = 0.
  GameObject* ground();
  // A box with a rigid body.
  GameObject* box(std::string name, Vec3 center, Vec3 size = Vec3::one(), float mass = 1.0f);
  GameObject* ball(std::string name, Vec3 center, float radius = 0.5f, float mass = 1.0f);
  // A box trigger volume, static unless given a rigid body later.
  GameObject* triggerBox(std::string name, Vec3 center, Vec3 size,
                         std::string_view layer = "Default");

  // Runs n frames of one physics step each (0.02 s).
  void steps(int n);
  // Runs n frames of 1/60 s (a step on most frames, none on some).
  void frames(int n);

  int layer(std::string_view name);
  uint32_t mask(std::initializer_list<std::string_view> names);

 private:
  Engine engine_;
  PhysicsWorld* world_;
};

// Writes every contact callback of its object as "<kind> <other object>", in order, with the
// world's step count; optional hooks run inside the callbacks.
class ContactRecorder : public Component {
 public:
  struct Entry {
    std::string kind;  // "collisionEnter", "triggerExit", ...
    std::string other;
    int64_t step;
    int contacts;  // contact points given (collisions only)
  };

  ContactRecorder() { setHooks(0); }

  int count(std::string_view kind) const;
  int count(std::string_view kind, std::string_view other) const;
  // "kind other" lines, in order.
  std::vector<std::string> lines() const;

  std::vector<Entry> entries;
  std::function<void(const Collision&)> onCollision;  // on enter
  std::function<void(Collider&)> onTrigger;           // on enter

  void onCollisionEnter(const Collision& c) override;
  void onCollisionStay(const Collision& c) override;
  void onCollisionExit(const Collision& c) override;
  void onTriggerEnter(Collider& c) override;
  void onTriggerStay(Collider& c) override;
  void onTriggerExit(Collider& c) override;

 private:
  void add(const char* kind, const std::string& other, int contacts);
};

}  // namespace eng
