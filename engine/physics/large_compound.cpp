#include "engine/physics/large_compound.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace eng::physics_detail {

namespace {

class LargeCompound : public btCompoundShape {
 public:
  // Children are placed directly (Bullet's addChildShape would ask each part for its box
  // once more than the tree needs), relative to `principal`, child i for part i.
  LargeCompound(const std::vector<CompoundPart>& parts, const btTransform& principal)
      : btCompoundShape(false, static_cast<int>(parts.size())) {
    const btTransform inv = principal.inverse();
    const size_t n = parts.size();
    items_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const CompoundPart& p = parts[i];
      btCompoundShapeChild child;
      child.m_transform = inv * p.pose;
      child.m_childShape = p.shape;
      child.m_childShapeType = p.shape->getShapeType();
      child.m_childMargin = p.shape->getMargin();
      child.m_node = nullptr;
      btVector3 mn, mx;
      p.shape->getAabb(child.m_transform, mn, mx);
      m_localAabbMin.setMin(mn);
      m_localAabbMax.setMax(mx);
      m_children.push_back(child);
      items_[i] = {btDbvtVolume::FromMM(mn, mx), (mn + mx) * btScalar(0.5), static_cast<int>(i)};
    }
    ++m_updateRevision;
    buildTree();
  }

  // The tree's nodes are one block of ours. The shape is never changed once built (the
  // world builds a new body shape instead), so no node ever goes back to the tree's free list.
  ~LargeCompound() override {
    if (m_dynamicAabbTree) m_dynamicAabbTree->m_root = nullptr;
    btAlignedFree(pool_);
  }
  LargeCompound(const LargeCompound&) = delete;
  LargeCompound& operator=(const LargeCompound&) = delete;

 private:
  struct Item {
    btDbvtVolume volume;
    btVector3 centre;
    int index;
  };

  // Split at the median along the widest spread of centres, so the depth is log n whatever
  // order the parts came in.
  void buildTree() {
    const int n = m_children.size();
    void* mem = btAlignedAlloc(sizeof(btDbvt), 16);
    m_dynamicAabbTree = new (mem) btDbvt();
    if (n > 0) {
      pool_ = static_cast<btDbvtNode*>(
          btAlignedAlloc(sizeof(btDbvtNode) * static_cast<size_t>(2 * n - 1), 16));
      m_dynamicAabbTree->m_root = build(0, n, nullptr);
    }
    m_dynamicAabbTree->m_leaves = n;
    items_.clear();
    items_.shrink_to_fit();
  }

  btDbvtNode* node(btDbvtNode* parent) {
    auto* nd = new (pool_ + used_++) btDbvtNode;  // every field is set below
    nd->parent = parent;
    return nd;
  }

  // Covers items lo up to but not including hi. The range must not be empty; buildTree skips the
  // call when there are no children.
  btDbvtNode* build(int lo, int hi, btDbvtNode* parent) {
    btDbvtNode* nd = node(parent);
    if (hi - lo == 1) {
      const Item& it = items_[static_cast<size_t>(lo)];
      nd->volume = it.volume;
      // The data shares storage with childs[0], and a null childs[1] is what marks a leaf. Bullet
      // reads the child index back from here.
      nd->data = reinterpret_cast<void*>(static_cast<intptr_t>(it.index));
      nd->childs[1] = nullptr;
      m_children[it.index].m_node = nd;
      return nd;
    }
    btVector3 mn = items_[static_cast<size_t>(lo)].centre, mx = mn;
    for (int i = lo + 1; i < hi; ++i) {
      mn.setMin(items_[static_cast<size_t>(i)].centre);
      mx.setMax(items_[static_cast<size_t>(i)].centre);
    }
    const int axis = (mx - mn).maxAxis();
    // Both halves are non-empty from two items up: five split into 2 and 3. Splitting by count
    // also ends when all centres coincide.
    const int mid = lo + (hi - lo) / 2;
    std::nth_element(
        items_.begin() + lo, items_.begin() + mid, items_.begin() + hi,
        [axis](const Item& a, const Item& b) { return a.centre[axis] < b.centre[axis]; });
    nd->childs[0] = build(lo, mid, nd);
    nd->childs[1] = build(mid, hi, nd);
    // Must follow both recursive calls, which fill in the volumes merged here.
    Merge(nd->childs[0]->volume, nd->childs[1]->volume, nd->volume);
    return nd;
  }

  std::vector<Item> items_;
  btDbvtNode* pool_ = nullptr;
  int used_ = 0;
};

}  // namespace

void principalAxes(const std::vector<CompoundPart>& parts, btTransform& principal,
                   btVector3& inertia) {
  btScalar total = 0;
  btVector3 com(0, 0, 0);
  for (const CompoundPart& p : parts) {
    com += p.pose.getOrigin() * p.mass;
    total += p.mass;
  }
  // With all masses zero the centre stays at the origin instead of dividing by zero.
  if (total > 0) com /= total;
  // Each part's own inertia turned into the body's axes, moved to the centre of mass
  // (parallel axes: m (|o|² E − o oᵀ)).
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (const CompoundPart& p : parts) {
    btVector3 own;
    p.shape->calculateLocalInertia(p.mass, own);
    const btMatrix3x3& r = p.pose.getBasis();
    btMatrix3x3 j = r.scaled(own) * r.transpose();
    btVector3 o = p.pose.getOrigin() - com;
    btScalar o2 = o.length2();
    // Adds one row at a time. A mass of 2 at offset (3, 0, 0) adds nothing about x and 18 about y
    // and z.
    for (int row = 0; row < 3; ++row) {
      btVector3 shift = o * (-o[row] * p.mass);
      shift[row] += o2 * p.mass;
      tensor[row] += j[row] + shift;
    }
  }
  btMatrix3x3 axes;
  axes.setIdentity();
  // Leaves the tensor diagonal and the rotation in axes, so the inertia can be read off only
  // afterwards.
  tensor.diagonalize(axes, btScalar(0.00001), 20);
  principal.setOrigin(com);
  principal.setBasis(axes);
  inertia.setValue(tensor[0][0], tensor[1][1], tensor[2][2]);
}

std::unique_ptr<btCompoundShape> buildLargeCompound(const std::vector<CompoundPart>& parts,
                                                    const btTransform& principal) {
  return std::make_unique<LargeCompound>(parts, principal);
}

}  // namespace eng::physics_detail
