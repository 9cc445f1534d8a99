/*
 * Cuts a live character in two by a world plane and turns both halves into loose physics pieces.
 * Visible meshes are copied to the CPU together with the plane in each mesh's own space, a worker
 * cuts the copies, and the results are applied to the scene afterwards. Parts are remembered as
 * child-index paths from the root, not as pointers, so one path finds the same part in the
 * original and in its copy. Inputs, cuts and paths are matched by position and must stay in the
 * same order. The copy has to be made before the original gets its new meshes and caps.
 */
#include "sdk/slicer/sliceable_character.h"

#include <algorithm>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "sdk/slicer/mesh_cut.h"
#include "sdk/slicer/slice_state.h"
#include "sdk/slicer/slice_worker.h"

namespace slicer {
namespace {

using Path = std::vector<int>;

// Radians per second about z given to the pieces, opposite ways: without it a clean cut of an
// upright figure lands balanced on itself and looks whole again.
constexpr float kTumble = 2.5f;

// Follows child indices down from `root`: {1, 0} is the first child of the second child, and an
// empty path is the root itself. Gives null when an index no longer exists, which can happen
// because paths are used again after the worker has run.
eng::GameObject* resolve(eng::GameObject& root, const Path& path) {
  eng::GameObject* obj = &root;
  for (int i : path) {
    const auto& kids = obj->transform().children();
    if (i < 0 || static_cast<size_t>(i) >= kids.size()) return nullptr;
    obj = &kids[static_cast<size_t>(i)]->gameObject();
  }
  return obj;
}

// A visible mesh part: active, with a mesh and an enabled renderer.
bool isPart(const eng::GameObject& obj) {
  if (!obj.activeInHierarchy()) return false;
  auto* filter = obj.getComponent<eng::MeshFilter>();
  auto* renderer = obj.getComponent<eng::MeshRenderer>();
  // The renderer test also leaves out parts that `hide` switched off in an earlier cut, so they
  // are not cut again. A mesh without triangles has nothing to cut.
  return filter && renderer && renderer->enabled() && filter->sharedMesh() &&
         filter->sharedMesh()->triangleCount() > 0;
}

// Walks the tree depth first, parents before children. `path` is one shared buffer: each push is
// undone after the recursive call, so on return it holds what it held on entry. An inactive object
// ends the walk for its whole subtree.
void collectParts(eng::GameObject& obj, Path& path, std::vector<Path>& out) {
  if (!obj.activeInHierarchy()) return;
  if (isPart(obj)) out.push_back(path);
  const auto& kids = obj.transform().children();
  for (size_t i = 0; i < kids.size(); ++i) {
    path.push_back(static_cast<int>(i));
    collectParts(kids[i]->gameObject(), path, out);
    path.pop_back();
  }
}

// The worker gets its own arrays, so it never reads a live mesh that the main thread may change
// meanwhile.
CpuMesh cpuCopy(const eng::Mesh& m) {
  CpuMesh c;
  c.vertices = m.vertices();
  c.normals = m.normals();
  c.uvs = m.uvs();
  c.indices = m.indices();
  return c;
}

std::shared_ptr<eng::Mesh> toMesh(CpuMesh&& c) {
  auto m = std::make_shared<eng::Mesh>();
  m->setName("slice");
  // Read before the arrays are moved out, because `c.normals` can't be relied on afterwards.
  // Normals are computed only when the cut supplied none, and only once the indices are set, since
  // they come from the triangles.
  const bool normals = !c.normals.empty();
  m->setVertices(std::move(c.vertices));
  if (normals) m->setNormals(std::move(c.normals));
  if (!c.uvs.empty()) m->setUvs(std::move(c.uvs));
  m->setIndices(std::move(c.indices));
  if (!normals) m->recalculateNormals();
  m->recalculateBounds();
  return m;
}

// The upper piece's components were copied by described fields only.
void carryState(const eng::GameObject& from, eng::GameObject& to) {
  std::map<std::type_index, int> seenTo;
  for (const auto& c : to.components()) {
    const eng::Component& comp = *c;
    std::type_index t(typeid(comp));
    // Components are paired by exact type and by their rank among that type: the second component
    // of a type on the copy takes its state from the second one on the original.
    int ordinal = seenTo[t]++;
    int k = 0;
    for (const auto& s : from.components()) {
      const eng::Component& other = *s;
      if (std::type_index(typeid(other)) != t) continue;
      if (k++ != ordinal) continue;
      if (auto* st = dynamic_cast<const SliceState*>(s.get())) st->copySliceStateTo(*c);
      break;
    }
  }
  const auto& a = from.transform().children();
  const auto& b = to.transform().children();
  // Children are paired by index and must also have the same name; a pair that differs is skipped
  // with everything below it.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i]->gameObject().name() == b[i]->gameObject().name())
      carryState(a[i]->gameObject(), b[i]->gameObject());
}

// Only the renderer goes off. The object and its children stay, so child parts remain visible and
// the paths through it stay valid.
void hide(eng::GameObject& part) {
  if (auto* r = part.getComponent<eng::MeshRenderer>()) r->setEnabled(false);
}

}  // namespace

// `slicing_` is not listed, so a copied character doesn't take it over as a field and starts with
// false.
void SliceableCharacter::describe(eng::Fields<SliceableCharacter>& f) {
  f.field("capMaterial", &SliceableCharacter::capMaterial);
  f.field("cutEffect", &SliceableCharacter::cutEffect);
  f.field("pieceLayer", &SliceableCharacter::pieceLayer);
  f.field("partMass", &SliceableCharacter::partMass);
}

void SliceableCharacter::slice(eng::Vec3 planePoint, eng::Vec3 planeNormal, int64_t sliceId,
                               SliceCallback callback) {
  SliceWorker& worker = SliceWorker::of(engine());
  if (slicing_) {
    eng::logError("kvt slicer: '{}' is already being cut; slice {} refused", gameObject().name(),
                  sliceId);
    // The refusal goes through the worker with no inputs, so the caller gets its answer by the
    // same later route as a real cut and not from inside slice(). The flag is left alone, as it
    // belongs to the cut under way.
    worker.submit({}, this, [sliceId, callback](std::vector<MeshCut>&) {
      if (callback) callback(SliceResult{false, sliceId, {}, {}});
    });
    return;
  }
  slicing_ = true;
  std::vector<Path> paths;
  std::vector<CutInput> inputs = handOver(planePoint, planeNormal, paths);
  worker.submit(std::move(inputs), this,
                [this, paths = std::move(paths), sliceId, callback](std::vector<MeshCut>& cuts) {
                  finish(paths, cuts, sliceId, callback);
                });
}

std::vector<CutInput> SliceableCharacter::handOver(eng::Vec3 planePoint, eng::Vec3 planeNormal,
                                                   std::vector<Path>& paths) const {
  paths.clear();
  Path path;
  collectParts(gameObject(), path, paths);
  std::vector<CutInput> inputs;
  inputs.reserve(paths.size());
  for (const Path& p : paths) {
    // Not checked for null: the path was collected from this same tree just above, and isPart made
    // sure of the filter and mesh.
    eng::GameObject* part = resolve(gameObject(), p);
    const eng::Mesh* mesh = part->getComponent<eng::MeshFilter>()->sharedMesh();
    const eng::Mat4& m = part->transform().localToWorld();
    CutInput in;
    in.mesh = cpuCopy(*mesh);
    // With this pair a point has the same signed distance value in part space as in the world, so
    // below and above mean the same for every part, scaled or mirrored. A part scaled by 2 along x
    // turns the normal (1, 0, 0) into (2, 0, 0), so the result need not have unit length.
    in.planePoint = m.inverse().transformPoint(planePoint);
    // Normals go by the transpose of the part's linear map.
    in.planeNormal = {
        m.at(0, 0) * planeNormal.x + m.at(1, 0) * planeNormal.y + m.at(2, 0) * planeNormal.z,
        m.at(0, 1) * planeNormal.x + m.at(1, 1) * planeNormal.y + m.at(2, 1) * planeNormal.z,
        m.at(0, 2) * planeNormal.x + m.at(1, 2) * planeNormal.y + m.at(2, 2) * planeNormal.z};
    inputs.push_back(std::move(in));
  }
  return inputs;
}

void SliceableCharacter::finish(const std::vector<Path>& paths, std::vector<MeshCut>& cuts,
                                int64_t sliceId, const SliceCallback& callback) {
  // Cleared before any callback runs, so a callback may start the next slice.
  slicing_ = false;
  eng::GameObject& lower = gameObject();
  // Parts lying whole on both sides of the plane don't count as a cut: at least one mesh must be
  // crossed, otherwise the character is left untouched. An empty list of cuts ends here too.
  bool crossed = std::any_of(cuts.begin(), cuts.end(), [](const MeshCut& c) { return c.crossed; });
  if (!crossed) {
    if (callback) callback(SliceResult{false, sliceId, &lower, {}});
    return;
  }

  // The parts' meshes before the cut: the copy is made from primitives' names only.
  std::vector<std::shared_ptr<const eng::Mesh>> before(paths.size());
  for (size_t i = 0; i < paths.size(); ++i)
    if (eng::GameObject* p = resolve(lower, paths[i]))
      if (auto* f = p->getComponent<eng::MeshFilter>()) before[i] = f->sharedMeshPtr();

  eng::Transform* parent = lower.transform().parent();
  eng::GameObject* upper =
      eng::instantiate(engine(), lower, parent ? &parent->gameObject() : nullptr);
  // Nothing on the original has changed yet, so a failed copy leaves the character whole.
  if (!upper) {
    eng::logError("kvt slicer: could not copy '{}'", lower.name());
    if (callback) callback(SliceResult{false, sliceId, &lower, {}});
    return;
  }
  upper->setName(lower.name() + "_Upper");
  carryState(lower, *upper);
  eng::Ref<eng::GameObject> upperRef(upper), lowerRef(&lower);

  std::vector<Path> shownLower, shownUpper;
  eng::Vec3 middle;
  int sectionPoints = 0;
  for (size_t i = 0; i < paths.size() && i < cuts.size(); ++i) {
    MeshCut& cut = cuts[i];
    eng::GameObject* lo = resolve(lower, paths[i]);
    eng::GameObject* up = resolve(*upper, paths[i]);
    // The cap points are read before `addCap` moves them away. They are in part space and are
    // summed in world space; one side is enough to find the middle of the section.
    if (lo)
      for (eng::Vec3 p : cut.capBelow.vertices) {
        middle += lo->transform().transformPoint(p);
        ++sectionPoints;
      }
    if (lo) {
      // Nothing below the plane means the part belongs wholly to the upper piece. An uncrossed
      // part with geometry here keeps the mesh it has.
      if (cut.below.empty()) {
        hide(*lo);
      } else {
        if (cut.crossed) {
          lo->getComponent<eng::MeshFilter>()->setMesh(toMesh(std::move(cut.below)));
          addCap(*lo, std::move(cut.capBelow));
        }
        shownLower.push_back(paths[i]);
      }
    }
    if (up) {
      auto* filter = up->getComponent<eng::MeshFilter>();
      if (cut.above.empty() || !filter) {
        hide(*up);
      } else {
        if (cut.crossed) {
          filter->setMesh(toMesh(std::move(cut.above)));
          addCap(*up, std::move(cut.capAbove));
        } else {
          filter->setSharedMesh(before[i]);
        }
        shownUpper.push_back(paths[i]);
      }
    }
  }
  // The lower piece turns at -1.25 and the upper at 2.5 radians per second.
  toRagdoll(lower, shownLower, -kTumble * 0.5f);
  if (upperRef) toRagdoll(*upper, shownUpper, kTumble);
  if (cutEffect && sectionPoints > 0)
    eng::instantiate(engine(), cutEffect, middle / static_cast<float>(sectionPoints),
                     eng::Quat::identity());
  if (callback) callback(SliceResult{true, sliceId, lowerRef, upperRef});
}

void SliceableCharacter::addCap(eng::GameObject& part, CpuMesh&& cap) {
  if (cap.empty()) return;
  // `toRagdoll` finds caps by this name, so the two must change together.
  eng::GameObject* obj = engine().createObject("Cap", &part);
  obj->setLayer(part.layer());
  obj->addComponent<eng::MeshFilter>()->setMesh(toMesh(std::move(cap)));
  auto* r = obj->addComponent<eng::MeshRenderer>();
  if (capMaterial.value) r->setSharedMaterial(capMaterial.value);
}

void SliceableCharacter::toRagdoll(eng::GameObject& root, const std::vector<Path>& shown,
                                   float spin) {
  const int layer = engine().resources().layers().index(pieceLayer);
  // Grouped by the root's child that holds the part: paths {1}, {1, 0} and {2} give two groups,
  // the first with two parts. A mesh on the root itself has an empty path and gets neither box nor
  // body.
  std::map<int, std::vector<eng::GameObject*>> groups;
  for (const Path& p : shown)
    if (!p.empty())
      if (eng::GameObject* part = resolve(root, p)) groups[p[0]].push_back(part);
  const auto& kids = root.transform().children();
  for (auto& [index, parts] : groups) {
    eng::GameObject& group = kids[static_cast<size_t>(index)]->gameObject();
    for (eng::GameObject* part : parts) {
      // A part that already has a collider keeps it as it is.
      if (part->getComponent<eng::Collider>()) continue;
      const eng::Mesh* mesh = part->getComponent<eng::MeshFilter>()->sharedMesh();
      eng::Bounds b = mesh->bounds();
      for (eng::Transform* c : part->transform().children())
        if (c->gameObject().name() == "Cap")
          if (auto* f = c->gameObject().getComponent<eng::MeshFilter>(); f && f->sharedMesh()) {
            b.encapsulate(f->sharedMesh()->bounds().min());
            b.encapsulate(f->sharedMesh()->bounds().max());
          }
      auto* box = part->addComponent<eng::BoxCollider>();
      box->setCenter(b.center);
      eng::Vec3 size = b.extents * 2;
      // A flat mesh would give a box without thickness: extents (0.5, 0.5, 0) become the size (1,
      // 1, 0.001).
      box->setSize({std::max(size.x, 1e-3f), std::max(size.y, 1e-3f), std::max(size.z, 1e-3f)});
    }
    if (layer >= 0) setLayerDeep(group, layer);
    // A group that already has a body keeps its mass and constraints and gets no spin. A new one
    // can move only in the xy plane and turn only about z.
    if (!group.getComponent<eng::Rigidbody>()) {
      auto* rb = group.addComponent<eng::Rigidbody>();
      rb->setMass(partMass);
      rb->setConstraints(eng::RigidbodyConstraints::FreezePositionZ |
                         eng::RigidbodyConstraints::FreezeRotationX |
                         eng::RigidbodyConstraints::FreezeRotationY);
      rb->setInterpolation(eng::RigidbodyInterpolation::Interpolate);
      rb->setAngularVelocity({0, 0, spin});
    }
  }
}

void SliceableCharacter::setLayerDeep(eng::GameObject& obj, int layer) {
  obj.setLayer(layer);
  for (eng::Transform* c : obj.transform().children()) setLayerDeep(c->gameObject(), layer);
}

}  // namespace slicer
