#pragma once
// Triangle meshes kept on the CPU: built-in primitives and meshes built at run time (the
// slicer reads and cuts them). The GL backend uploads a mesh when its version changes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class PrimitiveType : uint8_t { None, Cube, Sphere, Capsule, Cylinder, Quad };

class Mesh {
 public:
  Mesh() = default;
  // A copy with the same data and name (no backend state).
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh();

  // Shared, never-changing built-ins: a unit cube, a sphere of diameter 1, a capsule of
  // diameter 1 and height 2 along y, a cylinder of diameter 1 and height 2 along y, and a
  // 1 x 1 quad in the xy plane facing -z (toward the camera). Null for None.
  static std::shared_ptr<const Mesh> primitive(PrimitiveType type);
  // Fresh copies to edit.
  static std::shared_ptr<Mesh> createPrimitive(PrimitiveType type);

  // The arrays; normals, uvs and colours are either empty or as long as vertices.
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uvs() const { return uvs_; }
  const std::vector<Color>& colors() const { return colors_; }
  // Triangles, three indices each, clockwise seen from the front (left-handed, +z away).
  const std::vector<uint32_t>& indices() const { return indices_; }

  void setVertices(std::vector<Vec3> v);
  void setNormals(std::vector<Vec3> n);
  void setUvs(std::vector<Vec2> uv);
  void setColors(std::vector<Color> c);
  void setIndices(std::vector<uint32_t> i);
  void clear();

  // Normals from the triangles (smooth over shared vertices).
  void recalculateNormals();
  void recalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  // Indices that point past the vertices, normals/uvs/colours of the wrong length: the mesh
  // draws as nothing rather than reading out of range. Empty when valid.
  std::string validate() const;
  bool drawable() const { return drawable_; }

  int64_t triangleCount() const { return static_cast<int64_t>(indices_.size() / 3); }
  uint64_t version() const { return version_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  struct BackendData {
    virtual ~BackendData() = default;
  };
  BackendData* backendData() const { return backend_.get(); }
  void setBackendData(std::unique_ptr<BackendData> d) const { backend_ = std::move(d); }

 private:
  void changed();

  std::vector<Vec3> vertices_, normals_;
  std::vector<Vec2> uvs_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
  Bounds bounds_;
  bool drawable_ = true;
  uint64_t version_ = 1;
  std::string name_;
  mutable std::unique_ptr<BackendData> backend_;
};

// "Cube", "Sphere", "Capsule", "Cylinder", "Quad"; None for other names.
PrimitiveType primitiveFromName(std::string_view name);
const char* primitiveName(PrimitiveType type);

}  // namespace eng
