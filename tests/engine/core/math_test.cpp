/*
 * Fixes the conventions of the math types: a left-handed space with y up, angles in degrees, Euler
 * turns applied z, then x, then y. The first tests work on plain vectors, quaternions and
 * matrices, mostly comparing within a tolerance. The later ones create objects in an Engine and
 * check that their transforms follow the same rules through parents, detaching and lookAt.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace eng;

namespace {
void expectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, RotationConventions) {
  // +90 about y turns forward into +x; +angle about z turns +x toward +y.
  expectVec(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
  expectVec(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
  expectVec(Quat::euler(0, -90, 0) * Vec3::forward(), Vec3::left());
  // +90 about x tips forward down, as in a left-handed engine.
  expectVec(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down());
}

TEST(Math, EulerOrderIsZThenXThenY) {
  Quat q = Quat::euler(30, 40, 50);
  // In a quaternion product the rightmost factor acts on the vector first, so this turns about z,
  // then x, then y.
  Quat manual = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                Quat::angleAxis(50, Vec3::forward());
  Vec3 v{0.3f, -0.7f, 0.2f};
  expectVec(q * v, manual * v);
}

TEST(Math, EulerReadBack) {
  // Angles read back within 0 to 360, so -90 returns as 270, -10 as 350 and 360 as 0.
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, 90, 0}, {0, 90, 0}},   {{0, -90, 0}, {0, 270, 0}},       {{10, 20, 30}, {10, 20, 30}},
      {{-10, 0, 0}, {350, 0, 0}}, {{0, 0, 180}, {0, 0, 180}},       {{45, 180, 0}, {45, 180, 0}},
      {{0, 360, 0}, {0, 0, 0}},   {{80, 200, 300}, {80, 200, 300}},
  };
  for (auto& c : cases) {
    Vec3 e = Quat::euler(c.in).eulerAngles();
    expectVec(e, c.out, 2e-3f);
    // Whatever the read-back, it describes the same rotation.
    EXPECT_LT(angleDeg(Quat::euler(e), Quat::euler(c.in)), 0.05f);
  }
  // Gimbal lock: the rotation survives the round trip, z reads 0.
  Vec3 g = Quat::euler(90, 30, 20).eulerAngles();
  // With x at 90 the y and z turns share one axis, so only their difference counts: (90, 30, 20)
  // is the same rotation as (90, 10, 0).
  EXPECT_NEAR(g.z, 0, 1e-3f);
  EXPECT_LT(angleDeg(Quat::euler(g), Quat::euler(90, 30, 20)), 0.1f);
}

TEST(Math, LookAtKeepsUpAndNeverNaN) {
  Engine engine;
  GameObject* o = engine.createObject("o");
  o->transform().lookAt({5, 0, 0});
  expectVec(o->transform().forward(), Vec3::right());
  expectVec(o->transform().up(), Vec3::up());

  // A rotation other than identity, so that a lookAt which reset it would be noticed.
  o->transform().setRotation(Quat::euler(0, 30, 0));
  Quat before = o->transform().rotation();
  o->transform().lookAt({0, 10, 0});  // straight along up
  EXPECT_EQ(o->transform().rotation(), before);
  o->transform().lookAt(o->transform().position());  // at itself
  EXPECT_EQ(o->transform().rotation(), before);
  Vec3 f = o->transform().forward();
  EXPECT_FALSE(std::isnan(f.x) || std::isnan(f.y) || std::isnan(f.z));
}

TEST(Math, Helpers) {
  EXPECT_NEAR(angleDeg(Vec3::right(), Vec3::up()), 90, 1e-4);
  EXPECT_NEAR(angleDeg(Vec3::right(), Vec3::left()), 180, 1e-3);
  // A zero vector has no direction; the angle is defined as 0 instead of NaN.
  EXPECT_EQ(angleDeg(Vec3::zero(), Vec3::up()), 0);
  expectVec(reflect({1, -1, 0}, Vec3::up()), {1, 1, 0});
  expectVec(cross(Vec3::right(), Vec3::up()), Vec3::forward());
  expectVec(Vec3::zero().normalized(), Vec3::zero());
  float d = 0;
  // The ray starts at z = -10 and runs along +z to the plane through the origin, hence 10. The
  // second ray runs parallel to the plane and never meets it.
  ASSERT_TRUE(rayPlane({{0, 0, -10}, {0, 0, 1}}, Vec3::zero(), Vec3::back(), d));
  EXPECT_NEAR(d, 10, 1e-5);
  EXPECT_FALSE(rayPlane({{0, 0, -10}, {1, 0, 0}}, Vec3::zero(), Vec3::back(), d));
  // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  EXPECT_EQ(roundToInt(2.5f), 2);
  EXPECT_EQ(roundToInt(3.5f), 4);
  EXPECT_EQ(roundToInt(-2.5f), -2);
  Color c;
  // Alpha is the last pair of digits: hex 80 is 128 of 255. The three-digit short form is refused.
  ASSERT_TRUE(Color::parseHex("#FF000080", c));
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);
  EXPECT_FALSE(Color::parseHex("#F00", c));
  // The scale differs per axis, so an inverse that undid scale and rotation in the wrong order
  // would miss the point.
  Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {2, 3, 4});
  expectVec(m.inverse().transformPoint(m.transformPoint({5, 6, 7})), {5, 6, 7}, 1e-3f);
}

TEST(Transform, HierarchyAndDetachKeepsWorldPose) {
  Engine engine;
  GameObject* parent = engine.createObject("p");
  GameObject* child = engine.createObject("c", parent);
  parent->transform().setPosition({10, 0, 0});
  parent->transform().setRotation(Quat::euler(0, 90, 0));
  parent->transform().setLocalScale({2, 2, 2});
  child->transform().setLocalPosition({0, 0, 1});
  // Scale, then rotation, then offset: (0, 0, 1) becomes (0, 0, 2), turns to (2, 0, 0) and lands
  // at (12, 0, 0).
  expectVec(child->transform().position(), {12, 0, 0});
  expectVec(child->transform().forward(), Vec3::right());
  Vec3 wp = child->transform().position();
  Quat wr = child->transform().rotation();
  // The world pose stays because the local values are rewritten: the local scale takes over the
  // parent's 2.
  child->transform().setParent(nullptr);
  expectVec(child->transform().position(), wp);
  EXPECT_LT(angleDeg(child->transform().rotation(), wr), 0.01f);
  expectVec(child->transform().localScale(), {2, 2, 2});
  EXPECT_EQ(parent->transform().childCount(), 0);

  // World setters under a parent, and paths.
  child->transform().setParent(&parent->transform());
  // Hit is attached after child, so child keeps index 0 below.
  GameObject* gun = engine.createObject("Gun", engine.createObject("Hit", parent));
  EXPECT_EQ(parent->transform().find("Hit/Gun"), &gun->transform());
  EXPECT_EQ(parent->transform().find("Hit/Nope"), nullptr);
  // Gun is a grandchild: findDeep reaches it by name alone, while find was given the path through
  // Hit.
  EXPECT_EQ(parent->transform().findDeep("Gun"), &gun->transform());
  // The parent is moved, turned and scaled, so the setter has to convert the world position into a
  // local one.
  gun->transform().setPosition({1, 2, 3});
  expectVec(gun->transform().position(), {1, 2, 3});
  EXPECT_EQ(parent->transform().child(0), &child->transform());
  EXPECT_EQ(parent->transform().child(5), nullptr);
}

TEST(Transform, VersionGrowsWithParentChanges) {
  Engine engine;
  GameObject* parent = engine.createObject("p");
  GameObject* child = engine.createObject("c", parent);
  uint64_t v = child->transform().version();
  // Only the parent moves; the child's local values stay the same, yet its version must grow
  // because its world pose changed.
  parent->transform().setPosition({1, 0, 0});
  EXPECT_GT(child->transform().version(), v);
}
