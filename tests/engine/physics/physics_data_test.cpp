// Physics components from prefab data, by their registered names and described fields
// (data/resources/Physics/Crate.json).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace eng {
namespace {

// Looks for the data beside this source file, using the path the compiler was given, so the source
// tree must still be there when the test runs.
std::string dataRoot() {
  return (std::filesystem::path(__FILE__).parent_path() / "data").string();
}

TEST(PhysicsData, ComponentsComeFromPrefabFields) {
  Engine e;
  // Component names and the resource root are set up before the prefab is loaded, since loading it
  // depends on both.
  registerEngineComponents(e.registry());
  e.resources().setRoot(dataRoot());
  PhysicsWorld& world = *PhysicsWorld::install(e);
  GameObject* crate = instantiatePrefab(e, "Physics/Crate");
  ASSERT_NE(crate, nullptr);
  // Checked apart from the pointer, so that errors met while loading fail the test even though an
  // object came back.
  EXPECT_EQ(e.contentErrors(), 0);

  auto* rb = crate->getComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 100.0f);
  EXPECT_EQ(rb->drag(), 5.0f);
  EXPECT_EQ(rb->angularDrag(), 0.5f);
  EXPECT_FALSE(rb->useGravity());
  // Compared as a whole, so an extra flag fails as surely as a missing one. What stays free is
  // movement in x and y and turning about z.
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezePositionZ |
                                   RigidbodyConstraints::FreezeRotationX |
                                   RigidbodyConstraints::FreezeRotationY);
  EXPECT_EQ(rb->interpolation(), RigidbodyInterpolation::Interpolate);
  EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous);
  auto* box = crate->getComponent<BoxCollider>();
  EXPECT_EQ(box->size(), (Vec3{2, 1, 1}));
  EXPECT_EQ(box->center(), (Vec3{0, 0.5f, 0}));
  EXPECT_EQ(crate->layer(), 9);

  GameObject* arm = &crate->transform().find("Arm")->gameObject();
  auto* cap = arm->getComponent<CapsuleCollider>();
  EXPECT_EQ(cap->direction(), Axis::X);
  EXPECT_EQ(cap->radius(), 0.2f);
  EXPECT_TRUE(arm->getComponent<Rigidbody>()->isKinematic());
  auto* hinge = arm->getComponent<HingeJoint>();
  // Compared by address: the link in the data must lead to the body of this very crate.
  EXPECT_EQ(hinge->connectedBody().get(), rb);
  EXPECT_TRUE(hinge->useLimits());
  EXPECT_EQ(hinge->maxAngle(), 45.0f);
  EXPECT_TRUE(hinge->enableCollision());
  GameObject* sensor = &crate->transform().find("Sensor")->gameObject();
  EXPECT_TRUE(sensor->getComponent<SphereCollider>()->isTrigger());
  GameObject* post = &crate->transform().find("Post")->gameObject();
  EXPECT_EQ(post->getComponent<CylinderCollider>()->height(), 0.5f);
  EXPECT_EQ(post->getComponent<ConeTwistJoint>()->swingSpan2(), 20.0f);

  // Built and stepped: the sensor follows the crate's body, the joints hold.
  e.step(kFixedStepTicks);
  // The sensor has no body of its own, so its collider belongs to the crate's body above it.
  EXPECT_EQ(sensor->getComponent<Collider>()->attachedRigidbody(), rb);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_TRUE(hinge->active());
  EXPECT_TRUE(post->getComponent<Joint>()->active());
  // The crate, the arm and the post each have a body; the sensor adds none.
  EXPECT_EQ(world.bodyCount(), 3);
}

TEST(PhysicsData, CollisionMatrixFromTheLayerFile) {
  Engine e;
  registerEngineComponents(e.registry());
  e.resources().setRoot(dataRoot());
  PhysicsWorld::install(e);
  // The box is 1 high with its centre at -0.5, so its top lies at y = 0. At x = -3 and 3 the two
  // floors are 4 units apart, and each ball meets only its own.
  auto floor = [&](std::string name, float x) {
    GameObject* f = e.createObject(std::move(name));
    f->transform().setPosition({x, -0.5f, 0});
    f->addComponent<BoxCollider>()->setSize({2, 1, 2});
  };
  floor("FloorA", -3);
  floor("FloorB", 3);
  // The layer is looked up by name in the loaded table, and an object's layer is set before its
  // collider is added.
  auto ball = [&](std::string name, float x, const char* layer) {
    GameObject* b = e.createObject(std::move(name));
    b->setLayer(e.resources().layers().index(layer));
    b->transform().setPosition({x, 1, 0});
    b->addComponent<SphereCollider>();
    b->addComponent<Rigidbody>();
    return b;
  };
  GameObject* drawn = ball("Drawn", -3, "DRAW");
  GameObject* body = ball("Body", 3, "BODY");
  // Each call advances time by exactly one physics step, 1.2 s in all.
  for (int i = 0; i < 60; ++i) e.step(kFixedStepTicks);
  // Nothing in this test switches a layer pair off, so the ball can fall through only because of
  // the matrix in the layer file.
  EXPECT_LT(drawn->transform().position().y, -1.0f);
  // The sphere's default radius is 0.5, so on a floor with its top at 0 its centre rests at 0.5.
  EXPECT_NEAR(body->transform().position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace eng
