/*
 * Chooses which mesh an object shows and passes it to the sink. MeshFilter has three sources, read
 * in the order own mesh, shared mesh, built-in primitive; each of its setters clears the other two
 * so that the newest choice wins. MeshRenderer looks up the filter on its own object at each call,
 * so a changed mesh shows without any notice being sent.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/draw_sink.h"

namespace eng {

namespace {
constexpr EnumEntry<PrimitiveType> kPrimitives[] = {
    {"None", PrimitiveType::None},         {"Cube", PrimitiveType::Cube},
    {"Sphere", PrimitiveType::Sphere},     {"Capsule", PrimitiveType::Capsule},
    {"Cylinder", PrimitiveType::Cylinder}, {"Quad", PrimitiveType::Quad},
};
}

void MeshFilter::describe(Fields<MeshFilter>& f) {
  f.field("primitive", &MeshFilter::primitive_, kPrimitives);
}

std::shared_ptr<const Mesh> MeshFilter::sharedMeshPtr() const {
  if (own_) return own_;
  if (shared_) return shared_;
  return Mesh::primitive(primitive_);
}

const Mesh* MeshFilter::sharedMesh() const {
  if (own_) return own_.get();
  if (shared_) return shared_.get();
  // primitive() returns a temporary pointer, but its cache goes on owning the mesh, so the raw
  // address stays good after this statement.
  return Mesh::primitive(primitive_).get();
}

void MeshFilter::setSharedMesh(std::shared_ptr<const Mesh> mesh) {
  shared_ = std::move(mesh);
  own_.reset();
  primitive_ = PrimitiveType::None;
}

// With no source the object gets an empty mesh, so the result is not null. src keeps the old mesh
// alive while it is copied, and the other sources are cleared only afterwards.
Mesh* MeshFilter::mesh() {
  if (!own_) {
    auto src = sharedMeshPtr();
    own_ = src ? std::make_shared<Mesh>(*src) : std::make_shared<Mesh>();
    shared_.reset();
    primitive_ = PrimitiveType::None;
  }
  return own_.get();
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> mesh) {
  own_ = std::move(mesh);
  shared_.reset();
  primitive_ = PrimitiveType::None;
}

void MeshFilter::setPrimitive(PrimitiveType p) {
  own_.reset();
  shared_.reset();
  primitive_ = p;
}

void MeshRenderer::describe(Fields<MeshRenderer>& f) {
  f.base<RenderComponent>();
}

const std::shared_ptr<Material>& MeshRenderer::defaultMaterial() const {
  // Built once and handed to every caller, so a change made to this material shows wherever it is
  // used.
  static const std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>("lit");
    d->setName("Default-Lit");
    return d;
  }();
  return m;
}

Bounds MeshRenderer::bounds() const {
  auto* f = getComponent<MeshFilter>();
  const Mesh* mesh = f ? f->sharedMesh() : nullptr;
  if (!mesh || mesh->vertices().empty()) return RenderComponent::bounds();
  const Mat4& m = transform().localToWorld();
  const Bounds& b = mesh->bounds();
  Bounds out{m.transformPoint(b.center), {}};
  // The bits of i pick the signs: 5 is binary 101 and gives +x, -y, +z. All eight corners are
  // tried because rotation can put any of them outermost.
  for (int i = 0; i < 8; ++i) {
    Vec3 c{i & 1 ? b.extents.x : -b.extents.x, i & 2 ? b.extents.y : -b.extents.y,
           i & 4 ? b.extents.z : -b.extents.z};
    out.encapsulate(m.transformPoint(b.center + c));
  }
  return out;
}

void MeshRenderer::collect(DrawSink& sink) {
  auto* f = getComponent<MeshFilter>();
  const Mesh* mesh = f ? f->sharedMesh() : nullptr;
  if (!mesh || !mesh->drawable() || mesh->indices().empty()) return;
  sink.drawMesh(*mesh, transform().localToWorld(), drawnMaterial(), *this, DrawRecord::Kind::Mesh);
}

GameObject* createPrimitiveObject(Engine& engine, PrimitiveType type, std::string name,
                                  GameObject* parent) {
  // An empty name falls back to the primitive's own, such as "Cube".
  GameObject* go =
      engine.createObject(name.empty() ? primitiveName(type) : std::move(name), parent);
  go->addComponent<MeshFilter>()->setPrimitive(type);
  go->addComponent<MeshRenderer>();
  return go;
}

}  // namespace eng
