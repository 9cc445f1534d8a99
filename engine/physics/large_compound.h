#pragma once
// Bodies of thousands of parts (a finished drawn line) built in one pass: mass properties
// summed directly and a balanced child tree built top-down. Bullet's own way inserts the
// children one by one, which costs more than the rest of the body's frame; internal to
// engine/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace eng::physics_detail {

struct CompoundPart {
  btTransform pose;  // in the body's frame
  btCollisionShape* shape;
  btScalar mass;
};

// Centre-of-mass frame of the parts (in the body's frame) and the diagonal inertia there.
void principalAxes(const std::vector<CompoundPart>& parts, btTransform& principal,
                   btVector3& inertia);

// The parts as children placed relative to `principal`, child i for part i, with a tree.
std::unique_ptr<btCompoundShape> buildLargeCompound(const std::vector<CompoundPart>& parts,
                                                    const btTransform& principal);

}  // namespace eng::physics_detail
