#pragma once
// The 3D physics of an engine, over Bullet. Add it once:
//   PhysicsWorld::install(engine);
// (objects already awake join then; later ones join as they are enabled).
// Colliders, rigid bodies and joints find it through engine.module<PhysicsWorld>().
//
// Each fixed step of 0.02 s, after the physics-step hooks: changed transforms are pushed to
// the world (a dynamic body is placed there; a kinematic body gets the velocity that takes it
// there, so it pushes and carries; a static collider is moved), pending movePosition
// velocities are set, the world steps once with no sub-steps, dynamic bodies write their pose
// back, movePosition velocities are put back, drag is applied, and then contact callbacks run.
// No step runs at time scale 0. Queries first push transform changes, so they see what the
// frame has moved so far.
//
// Contact callbacks run on the main thread after the step, when changing the world is safe:
// a callback may destroy, disable or move anything, including either side of its contact.
// They reach only components that are enabled on active, live objects, in creation order of
// the collider pairs.
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/assets/layers.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collision.h"

class btTransform;

namespace eng {

class Collider;
class Joint;
class Rigidbody;
class Transform;

struct PhysicsSettings {
  Vec3 gravity{0.0f, -9.81f, 0.0f};  // units per second squared
  // Whether rays hit trigger volumes unless a query says otherwise.
  bool queriesHitTriggers = true;
  // Units: shapes closer than this count as touching.
  float contactOffset = 0.01f;
  // Friction of every contact pair (0 slides freely).
  float friction = 0.6f;
};

enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's rigid body, or null
  GameObject* gameObject() const;  // the collider's object
  Transform* transform() const;
};

class PhysicsWorld : public EngineModule {
 public:
  static constexpr float kInfinity = INFINITY;
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

  explicit PhysicsWorld(Engine& engine, PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* install(Engine& engine, PhysicsSettings settings = {});

  void physicsStep(Engine& engine) override;

  // The first hit along the ray within maxDistance on the masked layers. A collider that
  // contains the origin is never reported. `direction` need not be unit length; a zero one
  // hits nothing.
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
               uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
               QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return raycast(origin, direction, hit, maxDistance, mask.bits, triggers);
  }
  // Every hit, nearest first; equal distances in collider creation order.
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                     uint32_t layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return raycastAll(origin, direction, maxDistance, mask.bits, triggers);
  }

  Vec3 gravity() const { return settings_.gravity; }
  void setGravity(Vec3 g);
  bool queriesHitTriggers() const { return settings_.queriesHitTriggers; }
  void setQueriesHitTriggers(bool hit) { settings_.queriesHitTriggers = hit; }
  const PhysicsSettings& settings() const { return settings_; }
  // Layer names and the collision matrix (resources/Physics/Layers.json); changes to the
  // table are picked up at the next step or query.
  const LayerTable& layers() const;

  // Where to draw an object whose pose physics interpolates (or one of its ancestors does):
  // false, leaving `out` alone, when the object's own matrix is the one to draw.
  bool drawnMatrix(const Transform& t, Mat4& out) const;

  // Pushes transform and structure changes into the world; steps and queries do it first.
  void syncTransforms();

  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int64_t stepCount() const { return steps_; }

  // Internal to engine/physics (physics_internal.h).
  struct Bullet;
  struct Contacts;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Joint;

  // Component entry points.
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void colliderChanged(Collider& c);  // shape, centre, trigger flag, layer, parent
  void addBody(Rigidbody& b);
  void removeBody(Rigidbody& b);
  void bodyChanged(Rigidbody& b);  // mass, kinematic, constraints, detection, layer
  void bodyGravityChanged(Rigidbody& b);
  void addJoint(Joint& j);
  void removeJoint(Joint& j);
  void jointChanged(Joint& j);

  // Structure.
  Rigidbody* owningBody(const GameObject& obj) const;
  void indexBodyOf(const GameObject& obj);
  void retire(Collider& c);         // its static object leaves the broadphase later
  void dropRetired(size_t budget);  // removes up to `budget` of them
  void place(Collider& c);
  void detach(Collider& c);
  void makeStandalone(Collider& c);
  void rebuildBody(Rigidbody& b);
  void detachConstraints(Rigidbody& b);
  void buildJoint(Joint& j);
  void dropJoint(Joint& j);
  void refreshLayerTable();
  void updateColliderMasks(Collider& c);
  void reshape(Collider& c, Vec3 dims);
  void readdObject(Collider& c);

  // Step stages.
  void applyMoves();
  void writeBack();
  void followTriggers();
  void afterStepVelocities();
  void scanContacts();
  void deliverContacts();

  void sweepTrigger(Collider& c, const btTransform& from, const btTransform& to);
  // Before a query: transforms pushed, and the boxes of bodies the last step moved redone.
  void prepareQuery();

  Engine& engine_;
  PhysicsSettings settings_;
  std::unique_ptr<Bullet> bt_;
  std::unique_ptr<Contacts> contacts_;
  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Joint*> joints_;
  std::vector<Ref<Collider>> pending_;                        // to place at the next sync
  std::unordered_map<const GameObject*, Rigidbody*> bodyOf_;  // objects with a body here
  bool purgeDeadPairs_ = false;
  bool placeAll_ = false;
  bool jointsDirty_ = false;
  bool syncing_ = false;
  bool boxesStale_ = false;          // bodies moved by the last step; their broadphase boxes lag
  std::vector<uint32_t> layerRows_;  // the collision matrix last applied
  int64_t steps_ = 0;
};

}  // namespace eng
