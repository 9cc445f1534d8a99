#pragma once
// Cutting one triangle mesh by a plane, on plain CPU arrays so it can run off the main
// thread. Triangles that cross the plane are split along it; the open cross-section of each
// side is closed by a cap triangulated from its loops. Vertices closer to the plane than a
// small tolerance count as on it, so a plane through a vertex or along a face makes no
// slivers; degenerate triangles are dropped.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace slicer {

struct CpuMesh {
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Vec3> normals;  // empty or one per vertex
  std::vector<eng::Vec2> uvs;      // empty or one per vertex
  std::vector<uint32_t> indices;   // front faces clockwise seen from the front, as eng::Mesh

  bool empty() const { return indices.empty(); }
};

struct MeshCut {
  // False when the plane misses the mesh: it lies wholly in `below` or wholly in `above`.
  bool crossed = false;
  CpuMesh below, above;        // the negative and the positive side of the plane
  CpuMesh capBelow, capAbove;  // caps facing +normal and -normal
};

// `normal` need not be unit length; a zero normal puts the whole mesh below.
MeshCut cutMesh(const CpuMesh& mesh, eng::Vec3 planePoint, eng::Vec3 planeNormal);

// Volume enclosed by a closed mesh whose front faces point outward (negative if inward).
double signedVolume(const CpuMesh& mesh);

}  // namespace slicer
