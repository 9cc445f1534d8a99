#pragma once
// The slicer kit's character: sits on the root of a character and cuts every visible mesh of
// its tree by a world plane. The character's own object stays as the piece below the plane;
// the piece above is a copy of it (the engine's copy of a live object, plus the run-time
// state of components implementing SliceState). Parts the plane misses go with their side.
// Crossed parts are closed by caps drawn with `capMaterial`. Both pieces then turn into
// ragdolls: each child group of the root that still shows a part gets a rigid body, and each
// shown part a box collider, on the layer `pieceLayer`, the two pieces set tumbling apart; the
// root's own colliders are left alone.
//
// Threads: slice() is called on the main thread; the cut runs on the engine's SliceWorker and
// the callback runs once, on the main thread, in the frame after the call. A character
// destroyed before then gets no callback. A second slice while one is under way is refused:
// its callback says the cut did not happen.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/refs.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace eng {
template <class T>
class Fields;
}

namespace slicer {

struct MeshCut;
struct CpuMesh;
struct CutInput;

struct SliceResult {
  bool success = false;
  int64_t sliceId = 0;
  eng::Ref<eng::GameObject> lowerPiece;  // negative side: the character's own object
  eng::Ref<eng::GameObject> upperPiece;  // positive side: the new copy
};
using SliceCallback = std::function<void(const SliceResult&)>;

class SliceableCharacter : public eng::Component {
 public:
  eng::Asset<eng::Material> capMaterial;
  // Made at the middle of the cut once it is applied (blood, sparks); none when empty.
  eng::PrefabRef cutEffect;
  std::string pieceLayer = "BODY";
  float partMass = 1.0f;

  SliceableCharacter() { setHooks(0); }
  static void describe(eng::Fields<SliceableCharacter>& f);

  void slice(eng::Vec3 planePoint, eng::Vec3 planeNormal, int64_t sliceId, SliceCallback callback);
  bool slicing() const { return slicing_; }
  // CPU copies of the visible parts' meshes with the plane in each part's space, and the
  // parts' paths below this object (what slice hands to the worker).
  std::vector<CutInput> handOver(eng::Vec3 planePoint, eng::Vec3 planeNormal,
                                 std::vector<std::vector<int>>& paths) const;

 private:
  void finish(const std::vector<std::vector<int>>& paths, std::vector<MeshCut>& cuts,
              int64_t sliceId, const SliceCallback& callback);
  void addCap(eng::GameObject& part, CpuMesh&& cap);
  void toRagdoll(eng::GameObject& root, const std::vector<std::vector<int>>& shown, float spin);
  static void setLayerDeep(eng::GameObject& obj, int layer);
  bool slicing_ = false;
};

}  // namespace slicer
