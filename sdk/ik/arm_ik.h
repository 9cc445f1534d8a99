#pragma once
// Stand-in for the IK kit: a two-bone arm (upper arm from the shoulder, forearm from the
// elbow) bent every late frame so the wrist meets `target`, in the play plane, elbow bent
// toward `bendSign`'s side. A target beyond reach gets the arm straight toward it. Runs after
// the animators, so it has the last word on the arm; disabling it leaves the arm as it is.
//
// Bones hang along their own -y (as a stick figure's arms do). Fields: "upperArm", "foreArm",
// "wrist" (the forearm's end), "target", "bendSign" (1: elbow below the line, -1: above).
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace sdk {

class ArmIK : public eng::Component {
 public:
  ArmIK() { setHooks(kLateUpdate); }
  static void describe(eng::Fields<ArmIK>& f);

  void start() override;
  void lateUpdate() override;

  // Bends the arm toward the target now (also what every late frame does).
  void solve();
  // The two points the solver picks for elbow and wrist; exposed for tests.
  static void solvePoints(eng::Vec3 shoulder, float upper, float fore, eng::Vec3 target,
                          float bendSign, eng::Vec3& elbow, eng::Vec3& wrist);

  eng::Ref<eng::GameObject> upperArm;
  eng::Ref<eng::GameObject> foreArm;
  eng::Ref<eng::GameObject> wrist;
  eng::Ref<eng::GameObject> target;
  float bendSign = 1.0f;

 private:
  void measure();
  float upper_ = 0, fore_ = 0;
  bool measured_ = false;
};

}  // namespace sdk
