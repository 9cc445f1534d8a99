/*
 * Cuts primitive meshes with planes and checks the results as solids: each piece with its cap must
 * be closed, the volumes must add up to the whole, and every vertex must lie on its own side. The
 * fault helpers return a description, or an empty string when they find nothing, so a failed
 * comparison prints what is wrong. Further tests cover planes that miss the mesh and the direction
 * the caps face.
 */
#include "sdk/slicer/mesh_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/mesh.h"

namespace {

using eng::Vec3;
using slicer::CpuMesh;
using slicer::cutMesh;
using slicer::signedVolume;

CpuMesh primitive(eng::PrimitiveType t) {
  auto m = eng::Mesh::primitive(t);
  return {m->vertices(), m->normals(), m->uvs(), m->indices()};
}

// Shifts b's indices past a's vertices: if a has 24 vertices, b's index 0 becomes 24. Normals and
// uvs are not extended, so the result suits the geometric checks but not validityFault, which
// wants one per vertex.
CpuMesh merged(const CpuMesh& a, const CpuMesh& b) {
  CpuMesh m = a;
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), b.vertices.begin(), b.vertices.end());
  for (uint32_t i : b.indices) m.indices.push_back(base + i);
  return m;
}

// Every edge, its ends welded by position, is used once in each direction: a closed surface
// with consistent faces. Returns a description of the first fault, or "".
std::string closedFault(const CpuMesh& m) {
  std::vector<Vec3> pts;
  std::vector<int> id(m.vertices.size());
  // A piece and its cap hold their own copies of the points along the cut, so their shared edges
  // are found only by position. Each vertex takes the id of the first point within 1e-4, or
  // becomes a new point. The search is quadratic, which suits small meshes.
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    int found = -1;
    for (size_t k = 0; k < pts.size() && found < 0; ++k)
      if ((pts[k] - m.vertices[i]).length() < 1e-4f) found = static_cast<int>(k);
    if (found < 0) {
      pts.push_back(m.vertices[i]);
      found = static_cast<int>(pts.size() - 1);
    }
    id[i] = found;
  }
  // A triangle with ids 0, 1, 2 counts the edges 0-1, 1-2 and 2-0. Its neighbour across the first
  // edge must then run 1-0, which holds when both wind the same way.
  std::map<std::pair<int, int>, int> directed;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      int a = id[m.indices[t + k]], b = id[m.indices[t + (k + 1) % 3]];
      if (a == b) return "a triangle with two welded corners";
      ++directed[{a, b}];
    }
  for (auto& [e, n] : directed) {
    auto back = directed.find({e.second, e.first});
    // A missing reverse edge means a hole, and a count above one means doubled faces or a
    // neighbour wound the wrong way.
    if (n != 1 || back == directed.end() || back->second != 1)
      return "edge " + std::to_string(e.first) + "-" + std::to_string(e.second) + " used " +
             std::to_string(n) + " times, back " +
             std::to_string(back == directed.end() ? 0 : back->second);
  }
  return "";
}

std::string validityFault(const CpuMesh& m) {
  for (const Vec3& v : m.vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return "NaN vertex";
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    // The three indices are checked before the corners are read through them.
    for (int k = 0; k < 3; ++k)
      if (m.indices[t + k] >= m.vertices.size()) return "index out of range";
    Vec3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]],
         c = m.vertices[m.indices[t + 2]];
    // The length is twice the triangle's area, so corners that coincide or lie in a line come out
    // near zero.
    if (eng::cross(b - a, c - a).length() < 1e-9f) return "degenerate triangle";
  }
  // An empty array passes, as a mesh may lack normals or uvs; a partly filled one does not.
  if (!m.normals.empty() && m.normals.size() != m.vertices.size()) return "normals' length";
  if (!m.uvs.empty() && m.uvs.size() != m.vertices.size()) return "uvs' length";
  return "";
}

TEST(MeshCut, PiecesAreClosedAndTheirVolumesAddUpToTheWhole) {
  struct Case {
    const char* name;
    eng::PrimitiveType type;
    Vec3 point, normal;
  };
  const Vec3 up{0, 1, 0};
  // The box spans -0.5 to 0.5, so one plane passes exactly through a corner and another through
  // two opposite edges. There vertices have zero distance to the plane, where slivers and gaps
  // arise most easily. Several normals are not unit length.
  const std::vector<Case> cases = {
      {"box, middle", eng::PrimitiveType::Cube, {0, 0.1f, 0}, up},
      {"box, tilted", eng::PrimitiveType::Cube, {0.1f, 0, 0}, {1, 0.7f, 0.3f}},
      {"box through a vertex", eng::PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}, {1, -1, 0.5f}},
      {"box through two edges", eng::PrimitiveType::Cube, {0, 0, 0}, {1, -1, 0}},
      {"capsule, middle", eng::PrimitiveType::Capsule, {0, 0.2f, 0}, up},
      {"capsule, in its cap", eng::PrimitiveType::Capsule, {0, 0.8f, 0}, up},
      {"sphere, tilted", eng::PrimitiveType::Sphere, {0, 0.05f, 0}, {0.3f, 1, -0.2f}},
      {"sphere through its ring of vertices", eng::PrimitiveType::Sphere, {0, 0, 0}, up},
      {"cylinder, slanted", eng::PrimitiveType::Cylinder, {0, 0.3f, 0}, {0.5f, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CpuMesh whole = primitive(c.type);
    slicer::MeshCut cut = cutMesh(whole, c.point, c.normal);
    ASSERT_TRUE(cut.crossed);
    // A side is closed only together with its cap, which fills the opening left by the plane.
    CpuMesh lower = merged(cut.below, cut.capBelow), upper = merged(cut.above, cut.capAbove);
    EXPECT_EQ(closedFault(lower), "");
    EXPECT_EQ(closedFault(upper), "");
    for (const CpuMesh* m : {&cut.below, &cut.above, &cut.capBelow, &cut.capAbove})
      EXPECT_EQ(validityFault(*m), "");
    double v = signedVolume(whole), vl = signedVolume(lower), vu = signedVolume(upper);
    // A surface facing inwards would give a negative signed volume, so these checks also catch a
    // piece turned inside out.
    EXPECT_GT(vl, 0);
    EXPECT_GT(vu, 0);
    EXPECT_NEAR(vl + vu, v, 0.01 * v);
    // Every point of a side lies on its side.
    Vec3 n = c.normal.normalized();
    // The dot product with the unit normal is the signed distance from the plane; 1e-4 allows for
    // rounding at points on the cut.
    for (const Vec3& p : lower.vertices) EXPECT_LE(eng::dot(p - c.point, n), 1e-4f);
    for (const Vec3& p : upper.vertices) EXPECT_GE(eng::dot(p - c.point, n), -1e-4f);
  }
}

TEST(MeshCut, APlaneThatMissesOrOnlyTouchesLeavesTheMeshWhole) {
  // The flag names the side that must receive the whole box. A plane at 0.5 has the box beneath
  // it, so everything goes to below; at -0.5 everything goes to above.
  struct Case {
    const char* name;
    float y;
    bool below;
  };
  // Along the top face, through the top face's plane from inside, and clear of the box.
  for (Case c :
       {Case{"along the top face", 0.5f, true}, Case{"along the bottom face", -0.5f, false},
        Case{"above", 3, true}, Case{"below", -3, false}}) {
    SCOPED_TRACE(c.name);
    CpuMesh box = primitive(eng::PrimitiveType::Cube);
    slicer::MeshCut cut = cutMesh(box, {0, c.y, 0}, {0, 1, 0});
    EXPECT_FALSE(cut.crossed);
    const CpuMesh& kept = c.below ? cut.below : cut.above;
    EXPECT_EQ(kept.indices.size(), box.indices.size());
    EXPECT_TRUE((c.below ? cut.above : cut.below).empty());
    EXPECT_TRUE(cut.capBelow.empty() && cut.capAbove.empty());
    EXPECT_NEAR(signedVolume(kept), 1.0, 1e-5);
  }
  slicer::MeshCut none = cutMesh(primitive(eng::PrimitiveType::Cube), {}, {0, 0, 0});
  EXPECT_FALSE(none.crossed) << "a zero normal cuts nothing";
}

TEST(MeshCut, CapsFaceOutOfTheirPiece) {
  slicer::MeshCut cut = cutMesh(primitive(eng::PrimitiveType::Cylinder), {0, 0.25f, 0}, {0, 1, 0});
  ASSERT_FALSE(cut.capBelow.empty());
  // Takes the direction from the winding of the triangle, so the faces are checked apart from the
  // stored normals.
  auto faceNormal = [](const CpuMesh& m, size_t t) {
    Vec3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]],
         c = m.vertices[m.indices[t + 2]];
    return eng::cross(b - a, c - a).normalized();
  };
  // The lower piece's cap is its top and faces up, while the upper piece's cap is its underside
  // and faces down.
  for (size_t t = 0; t < cut.capBelow.indices.size(); t += 3)
    EXPECT_NEAR(faceNormal(cut.capBelow, t).y, 1, 1e-4f);
  for (size_t t = 0; t < cut.capAbove.indices.size(); t += 3)
    EXPECT_NEAR(faceNormal(cut.capAbove, t).y, -1, 1e-4f);
  for (const Vec3& n : cut.capBelow.normals) EXPECT_EQ(n, Vec3(0, 1, 0));
  // The cap of a unit-diameter cylinder covers its cross-section: about pi / 4.
  double area = 0;
  for (size_t t = 0; t < cut.capBelow.indices.size(); t += 3) {
    Vec3 a = cut.capBelow.vertices[cut.capBelow.indices[t]],
         b = cut.capBelow.vertices[cut.capBelow.indices[t + 1]],
         c = cut.capBelow.vertices[cut.capBelow.indices[t + 2]];
    area += eng::cross(b - a, c - a).length() / 2;
  }
  // With radius 0.5 the circle's area is about 0.785. The cap is a polygon inside that circle and
  // so slightly smaller, which the tolerance allows for.
  EXPECT_NEAR(area, M_PI / 4, 0.03);
}

}  // namespace
