/*
 * Checks the built-in primitive meshes, the validation of meshes made at run time, and the copy a
 * mesh filter makes before its mesh is edited. Vertices and indices go in through setters,
 * validate() names the fault it finds, and drawable() tells whether the mesh may be drawn. The
 * last test follows this through a whole frame, where a faulty mesh must be left out of the draw
 * count.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace eng {
namespace {

TEST(MeshTest, PrimitivesFaceOutwardWithTheirSizes) {
  struct Case {
    PrimitiveType type;
    Vec3 extents;
  } cases[] = {
      {PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}},    {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Capsule, {0.5f, 1.0f, 0.5f}}, {PrimitiveType::Cylinder, {0.5f, 1.0f, 0.5f}},
      {PrimitiveType::Quad, {0.5f, 0.5f, 0.0f}},
  };
  for (const Case& c : cases) {
    auto m = Mesh::primitive(c.type);
    ASSERT_TRUE(m) << primitiveName(c.type);
    EXPECT_EQ(m->validate(), "") << primitiveName(c.type);
    // Extents are half sizes: a capsule with extents 0.5, 1, 0.5 is 1 wide and 2 tall.
    EXPECT_TRUE(approximately(m->bounds().extents, c.extents, 1e-3f)) << primitiveName(c.type);
    EXPECT_TRUE(approximately(m->bounds().center, Vec3{}, 1e-4f)) << primitiveName(c.type);
    ASSERT_GT(m->triangleCount(), 0);
    // Clockwise seen from outside: the face normal from the winding agrees with the normals.
    const auto& v = m->vertices();
    const auto& n = m->normals();
    const auto& idx = m->indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
      // The cross product of two edges gives the winding's normal. For corners (0,0,0), (0,1,0),
      // (1,0,0) it is (0,0,-1). Only its sign against the summed corner normals matters, so
      // nothing is normalised; a triangle of zero area gives 0 and fails.
      Vec3 f = cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]);
      ASSERT_GT(dot(f, n[idx[t]] + n[idx[t + 1]] + n[idx[t + 2]]), 0)
          << primitiveName(c.type) << " triangle " << t / 3;
    }
  }
  EXPECT_EQ(Mesh::primitive(PrimitiveType::None), nullptr);
  EXPECT_EQ(primitiveFromName("Capsule"), PrimitiveType::Capsule);
  EXPECT_EQ(primitiveFromName("capsule"), PrimitiveType::None);
}

TEST(MeshTest, RuntimeMeshIsCheckedBeforeDrawing) {
  Mesh m;
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  m.setIndices({0, 1, 2});
  // Normals are not set yet, so a mesh can be drawn without them.
  EXPECT_TRUE(m.drawable());
  m.recalculateNormals();
  ASSERT_EQ(m.normals().size(), 3u);
  EXPECT_TRUE(approximately(m.normals()[0], Vec3{0, 0, -1}));  // faces the camera
  EXPECT_TRUE(approximately(m.bounds().extents, Vec3{0.5f, 0.5f, 0}));

  // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
  m.setIndices({0, 1, 3});
  EXPECT_FALSE(m.drawable());
  EXPECT_NE(m.validate().find("index 3"), std::string::npos);
  // The good indices go back first, so that one uv for three vertices is the only fault left.
  m.setIndices({0, 1, 2});
  m.setUvs({{0, 0}});
  EXPECT_FALSE(m.drawable());
}

TEST(MeshTest, EditingAFilterMeshLeavesTheSharedPrimitiveAlone) {
  Engine engine;
  auto* r = engine.addModule(std::make_unique<Renderer>());
  engine.createObject("Cam")->addComponent<Camera>();
  GameObject* a = createPrimitiveObject(engine, PrimitiveType::Cube, "A");
  GameObject* b = createPrimitiveObject(engine, PrimitiveType::Cube, "B");
  auto* fa = a->getComponent<MeshFilter>();
  EXPECT_EQ(fa->sharedMesh(), b->getComponent<MeshFilter>()->sharedMesh());
  // From here the filter holds its own copy, which sharedMesh() returns as well.
  Mesh* own = fa->mesh();
  std::vector<Vec3> v = own->vertices();
  for (Vec3& p : v) p = p * 2.0f;
  own->setVertices(v);
  EXPECT_EQ(fa->sharedMesh(), own);
  EXPECT_TRUE(approximately(Mesh::primitive(PrimitiveType::Cube)->bounds().extents,
                            Vec3{0.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(approximately(a->getComponent<MeshRenderer>()->bounds().extents, Vec3{1, 1, 1}));

  // A broken run-time mesh is skipped, not drawn out of range.
  auto broken = std::make_shared<Mesh>();
  broken->setVertices({{0, 0, 0}});
  broken->setIndices({0, 0, 5});
  b->getComponent<MeshFilter>()->setMesh(broken);
  engine.step();
  // Two objects are in the scene but only A, with its doubled cube, is counted.
  EXPECT_EQ(r->stats().opaqueDraws, 1);
}

}  // namespace
}  // namespace eng
