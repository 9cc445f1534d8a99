/*
 * Holds triangle meshes as parallel arrays and generates the built-in shapes. Each array setter
 * ends in changed(), which raises the version and runs validate() to decide whether the mesh may
 * be drawn. The shapes are put together in a Builder, which collects vertices, turns each triangle
 * to face along its normals and hands the arrays to a new Mesh. Sphere, capsule and the cylinder's
 * side come from lathe(), which spins a profile about y. primitive() builds each shape once and
 * shares it, while createPrimitive() makes a new one per call.
 */
#include "engine/render/mesh.h"

namespace eng {

Mesh::Mesh(const Mesh& o)
    : vertices_(o.vertices_),
      normals_(o.normals_),
      uvs_(o.uvs_),
      colors_(o.colors_),
      indices_(o.indices_),
      bounds_(o.bounds_),
      drawable_(o.drawable_),
      name_(o.name_) {}

Mesh::~Mesh() = default;

// Keeps drawable_ in step with the arrays. They are set one at a time, so a mesh can be undrawable
// in between: going from 4 vertices to 8 with 4 normals still in place fails validate() until the
// new normals follow.
void Mesh::changed() {
  ++version_;
  drawable_ = validate().empty();
}

void Mesh::setVertices(std::vector<Vec3> v) {
  vertices_ = std::move(v);
  recalculateBounds();
  changed();
}
void Mesh::setNormals(std::vector<Vec3> n) {
  normals_ = std::move(n);
  changed();
}
void Mesh::setUvs(std::vector<Vec2> uv) {
  uvs_ = std::move(uv);
  changed();
}
void Mesh::setColors(std::vector<Color> c) {
  colors_ = std::move(c);
  changed();
}
void Mesh::setIndices(std::vector<uint32_t> i) {
  indices_ = std::move(i);
  changed();
}
void Mesh::clear() {
  vertices_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  indices_.clear();
  bounds_ = {};
  changed();
}

void Mesh::recalculateNormals() {
  std::vector<Vec3> n(vertices_.size());
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    // This can run on a mesh that validate() rejects, so triangles with an index out of range are
    // skipped.
    if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
    // Left unnormalised on purpose of weighting: the length is twice the triangle's area, so large
    // faces pull a shared vertex's normal more than small ones.
    Vec3 f = cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    n[a] += f;
    n[b] += f;
    n[c] += f;
  }
  for (auto& v : n) v = v.normalized();
  normals_ = std::move(n);
  changed();
}

void Mesh::recalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (const Vec3& v : vertices_)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::fmin(lo[k], v[k]);
      hi[k] = std::fmax(hi[k], v[k]);
    }
  // Centre and half size: x from -1 to 3 gives centre 1 and extent 2.
  bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

std::string Mesh::validate() const {
  const size_t n = vertices_.size();
  if (!normals_.empty() && normals_.size() != n) return "normals and vertices differ in count";
  if (!uvs_.empty() && uvs_.size() != n) return "uvs and vertices differ in count";
  if (!colors_.empty() && colors_.size() != n) return "colours and vertices differ in count";
  if (indices_.size() % 3 != 0) return "index count is not a multiple of 3";
  for (uint32_t i : indices_)
    if (i >= n) return "index " + std::to_string(i) + " past " + std::to_string(n) + " vertices";
  return {};
}

namespace {

struct Builder {
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;

  uint32_t add(Vec3 p, Vec3 normal, Vec2 t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return static_cast<uint32_t>(v.size() - 1);
  }
  // Adds the triangle turned so that its front (clockwise seen from outside) faces along
  // the vertex normals: the generators need not track winding by hand.
  void tri(uint32_t a, uint32_t b, uint32_t c) {
    // The cross product points to the side from which a, b, c run clockwise in left-handed space.
    // A negative dot product with the summed normals means that side is the inner one, and
    // swapping two corners turns the triangle over.
    Vec3 f = cross(v[b] - v[a], v[c] - v[a]);
    Vec3 avg = n[a] + n[b] + n[c];
    if (f.sqrLength() < 1e-14f) return;  // degenerate (sphere poles)
    if (dot(f, avg) < 0) std::swap(b, c);
    idx.insert(idx.end(), {a, b, c});
  }
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
  }
  // Moves the arrays out, so a builder serves for one mesh.
  std::shared_ptr<Mesh> build(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUvs(std::move(uv));
    m->setIndices(std::move(idx));
    m->setName(name);
    return m;
  }
};

std::shared_ptr<Mesh> makeCube() {
  Builder b;
  const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Each face gets four vertices of its own, 24 in all: a corner shared by three faces could hold
  // only one normal, and the edges would shade as if rounded.
  for (const Vec3& nrm : axes) {
    // Two axes spanning the face.
    Vec3 u = std::fabs(nrm.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 w = cross(nrm, u);
    Vec3 c = nrm * 0.5f;
    uint32_t i0 = b.add(c - u * 0.5f - w * 0.5f, nrm, {0, 0});
    uint32_t i1 = b.add(c + u * 0.5f - w * 0.5f, nrm, {1, 0});
    uint32_t i2 = b.add(c + u * 0.5f + w * 0.5f, nrm, {1, 1});
    uint32_t i3 = b.add(c - u * 0.5f + w * 0.5f, nrm, {0, 1});
    b.quad(i0, i1, i2, i3);
  }
  return b.build("Cube");
}

// A surface of revolution about y: `profile` gives (radius, y, normal in the xy plane)
// from bottom to top.
struct ProfilePoint {
  float r, y;
  Vec2 normal;
  float v;
};

// Each profile point becomes a row of segments + 1 vertices. The last one lies on the first but
// has u = 1 instead of 0; without it the last segment would run the whole texture backwards. The
// sphere, with 17 points and 24 segments, gets 17 * 25 = 425 vertices.
void lathe(Builder& b, const std::vector<ProfilePoint>& profile, int segments) {
  const uint32_t base = static_cast<uint32_t>(b.v.size());
  for (const ProfilePoint& p : profile)
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * s / segments;
      float ca = std::cos(a), sa = std::sin(a);
      b.add({p.r * ca, p.y, p.r * sa},
            Vec3{p.normal.x * ca, p.normal.y, p.normal.x * sa}.normalized(),
            {static_cast<float>(s) / segments, p.v});
    }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (size_t i = 0; i + 1 < profile.size(); ++i)
    for (uint32_t s = 0; s < row - 1; ++s) {
      // Adding row moves to the same column one profile point up. With base 0 and row 25, i = 2
      // and s = 3 give vertex 53, and 78 lies above it.
      uint32_t a = base + static_cast<uint32_t>(i) * row + s;
      b.quad(a, a + 1, a + row + 1, a + row);
    }
}

// The rim gets its own vertices although the cylinder's side has some at the same places: here the
// normal runs along y, there outward, which keeps the edge sharp.
void cap(Builder& b, float y, float r, bool top, int segments) {
  Vec3 nrm{0, top ? 1.0f : -1.0f, 0};
  uint32_t c = b.add({0, y, 0}, nrm, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * s / segments;
    b.add({r * std::cos(a), y, r * std::sin(a)}, nrm,
          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int s = 0; s < segments; ++s) b.tri(c, first + s, first + s + 1);
}

std::shared_ptr<Mesh> makeSphere() {
  Builder b;
  const int rings = 16, segments = 24;
  std::vector<ProfilePoint> p;
  for (int i = 0; i <= rings; ++i) {
    // phi climbs from -90 to 90 degrees; i = 8 is the equator, with radius 0.5, y = 0 and v = 0.5.
    // The first and last rows shrink to the poles, where tri() drops one half of each quad.
    float phi = -kPi / 2 + kPi * i / rings;
    float c = std::cos(phi), s = std::sin(phi);
    p.push_back({0.5f * c, 0.5f * s, {c, s}, static_cast<float>(i) / rings});
  }
  lathe(b, p, segments);
  return b.build("Sphere");
}

std::shared_ptr<Mesh> makeCapsule() {
  Builder b;
  const int half = 8, segments = 24;
  std::vector<ProfilePoint> p;
  // Both hemispheres include their equator, with radius 0.5 at y = -0.5 and at y = 0.5. lathe()
  // joins these two neighbouring rows into the straight side, which takes v from 0.25 to 0.75.
  for (int i = 0; i <= half; ++i) {  // bottom hemisphere, centre y = -0.5
    float phi = -kPi / 2 + (kPi / 2) * i / half;
    p.push_back({0.5f * std::cos(phi),
                 -0.5f + 0.5f * std::sin(phi),
                 {std::cos(phi), std::sin(phi)},
                 0.25f * i / half});
  }
  for (int i = 0; i <= half; ++i) {  // top hemisphere, centre y = 0.5
    float phi = (kPi / 2) * i / half;
    p.push_back({0.5f * std::cos(phi),
                 0.5f + 0.5f * std::sin(phi),
                 {std::cos(phi), std::sin(phi)},
                 0.75f + 0.25f * i / half});
  }
  lathe(b, p, segments);
  return b.build("Capsule");
}

std::shared_ptr<Mesh> makeCylinder() {
  Builder b;
  const int segments = 24;
  lathe(b, {{0.5f, -1, {1, 0}, 0}, {0.5f, 1, {1, 0}, 1}}, segments);
  cap(b, 1, 0.5f, true, segments);
  cap(b, -1, 0.5f, false, segments);
  return b.build("Cylinder");
}

std::shared_ptr<Mesh> makeQuad() {
  Builder b;
  Vec3 nrm{0, 0, -1};
  uint32_t i0 = b.add({-0.5f, -0.5f, 0}, nrm, {0, 0});
  uint32_t i1 = b.add({-0.5f, 0.5f, 0}, nrm, {0, 1});
  uint32_t i2 = b.add({0.5f, 0.5f, 0}, nrm, {1, 1});
  uint32_t i3 = b.add({0.5f, -0.5f, 0}, nrm, {1, 0});
  b.quad(i0, i1, i2, i3);
  return b.build("Quad");
}

}  // namespace

std::shared_ptr<Mesh> Mesh::createPrimitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube:
      return makeCube();
    case PrimitiveType::Sphere:
      return makeSphere();
    case PrimitiveType::Capsule:
      return makeCapsule();
    case PrimitiveType::Cylinder:
      return makeCylinder();
    case PrimitiveType::Quad:
      return makeQuad();
    case PrimitiveType::None:
      break;
  }
  return nullptr;
}

std::shared_ptr<const Mesh> Mesh::primitive(PrimitiveType type) {
  // Indexed by the enum value, None to Quad; the entry for None stays null. A new enumerator needs
  // this size, kPrimitiveNames and the loop bound in primitiveFromName() raised along with it.
  static std::shared_ptr<const Mesh> cache[6];
  auto& slot = cache[static_cast<int>(type)];
  if (!slot) slot = createPrimitive(type);
  return slot;
}

namespace {
const char* const kPrimitiveNames[] = {"None", "Cube", "Sphere", "Capsule", "Cylinder", "Quad"};
}

PrimitiveType primitiveFromName(std::string_view name) {
  for (int i = 1; i < 6; ++i)
    if (name == kPrimitiveNames[i]) return static_cast<PrimitiveType>(i);
  return PrimitiveType::None;
}

const char* primitiveName(PrimitiveType type) {
  return kPrimitiveNames[static_cast<int>(type)];
}

}  // namespace eng
