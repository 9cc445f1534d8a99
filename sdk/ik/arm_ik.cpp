#include "sdk/ik/arm_ik.h"

#include <algorithm>
#include <cmath>

namespace sdk {
namespace {

// A world rotation about z that turns a bone's -y onto `dir` (in the x-y plane).
eng::Quat hangAlong(eng::Vec3 dir) {
  float deg = std::atan2(dir.x, -dir.y) * 57.29578f;
  return eng::Quat::euler(0, 0, deg);
}

}  // namespace

void ArmIK::describe(eng::Fields<ArmIK>& f) {
  f.field("upperArm", &ArmIK::upperArm);
  f.field("foreArm", &ArmIK::foreArm);
  f.field("wrist", &ArmIK::wrist);
  f.field("target", &ArmIK::target);
  f.field("bendSign", &ArmIK::bendSign);
}

void ArmIK::start() {
  measure();
}

void ArmIK::measure() {
  if (measured_) return;
  eng::GameObject* u = upperArm.get();
  eng::GameObject* f = foreArm.get();
  eng::GameObject* w = wrist.get();
  if (!u || !f || !w) return;
  upper_ = eng::distance(u->transform().position(), f->transform().position());
  fore_ = eng::distance(f->transform().position(), w->transform().position());
  measured_ = true;
}

void ArmIK::lateUpdate() {
  solve();
}

void ArmIK::solvePoints(eng::Vec3 shoulder, float upper, float fore, eng::Vec3 target,
                        float bendSign, eng::Vec3& elbow, eng::Vec3& wrist) {
  eng::Vec3 to{target.x - shoulder.x, target.y - shoulder.y, 0};
  float d = to.length();
  eng::Vec3 dir = d > 1e-6f ? to * (1.0f / d) : eng::Vec3{0, -1, 0};
  float reach = upper + fore;
  if (d >= reach || upper <= 0 || fore <= 0) {
    elbow = shoulder + dir * upper;
    wrist = elbow + dir * fore;
    return;
  }
  d = std::max(d, std::fabs(upper - fore) + 1e-4f);
  // Law of cosines: the shoulder's angle between the line to the target and the upper arm.
  float c = std::clamp((upper * upper + d * d - fore * fore) / (2 * upper * d), -1.0f, 1.0f);
  float a = std::acos(c) * (bendSign >= 0 ? -1.0f : 1.0f);
  // Bending "below" the line means turning clockwise from it when it points right.
  if (dir.x < 0) a = -a;
  eng::Vec3 upperDir{dir.x * std::cos(a) - dir.y * std::sin(a),
                     dir.x * std::sin(a) + dir.y * std::cos(a), 0};
  elbow = shoulder + upperDir * upper;
  wrist = elbow + (shoulder + dir * d - elbow).normalized() * fore;
}

void ArmIK::solve() {
  measure();
  eng::GameObject* u = upperArm.get();
  eng::GameObject* f = foreArm.get();
  eng::GameObject* t = target.get();
  if (!measured_ || !u || !f || !t) return;
  eng::Vec3 s = u->transform().position();
  eng::Vec3 elbow, w;
  solvePoints(s, upper_, fore_, t->transform().position(), bendSign, elbow, w);
  u->transform().setRotation(hangAlong(elbow - s));
  f->transform().setRotation(hangAlong(w - elbow));
}

}  // namespace sdk
