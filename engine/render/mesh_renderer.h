#pragma once
// A mesh on an object (MeshFilter) and its drawing (MeshRenderer). The mesh is a built-in
// primitive named in data, or one set from code (the slicer's pieces).
#include <memory>

#include "engine/anim/color_target.h"
#include "engine/render/mesh.h"
#include "engine/render/render_component.h"

namespace eng {

class MeshFilter : public Component {
 public:
  MeshFilter() { setHooks(0); }
  static void describe(Fields<MeshFilter>& f);

  // The mesh drawn, shared (a built-in primitive or one set here); null when none.
  const Mesh* sharedMesh() const;
  std::shared_ptr<const Mesh> sharedMeshPtr() const;
  void setSharedMesh(std::shared_ptr<const Mesh> mesh);
  // The mesh to edit: the first call copies a shared mesh, so edits stay with this object.
  Mesh* mesh();
  void setMesh(std::shared_ptr<Mesh> mesh);

  PrimitiveType primitive() const { return primitive_; }
  // Sets the mesh to a built-in primitive (None: no mesh).
  void setPrimitive(PrimitiveType p);

 private:
  PrimitiveType primitive_ = PrimitiveType::None;
  std::shared_ptr<const Mesh> shared_;
  std::shared_ptr<Mesh> own_;
};

class MeshRenderer : public RenderComponent, public ColorTarget {
 public:
  static void describe(Fields<MeshRenderer>& f);
  // The material's "_Color"; setting it gives the renderer its own material (animations).
  Color color() const override { return drawnMaterial().color(); }
  void setColor(Color c) override { material().setColor(c); }
  Bounds bounds() const override;
  void collect(DrawSink& sink) override;

 protected:
  const std::shared_ptr<Material>& defaultMaterial() const override;
};

// Adds a MeshFilter with the primitive and a MeshRenderer, as "create primitive" does.
GameObject* createPrimitiveObject(Engine& engine, PrimitiveType type, std::string name = {},
                                  GameObject* parent = nullptr);

}  // namespace eng
