#pragma once
// The move tool: grab a body with the beam and drag it with the finger. A held body floats
// (gravity off, velocity zeroed every physics step) and is moved through the physics
// engine, so walls on "Default" stop it. The beam also removes locks. On the first level it
// runs the two-step tutorial with GuideHelp.
//
// Beam template: "Effects/BeamLine" (a Velk_Laser_new1), set in "Hand/HandMOVE".
#include <cstdint>

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/effects/velk_laser_new1.h"
#include "game/tools/hand.h"
#include "game/tools/hand_deal_move.h"

class HandMove : public Hand {
 public:
  static constexpr int32_t GUIDE_NO = 0;
  static constexpr int32_t GUIDE_1 = 1;
  static constexpr int32_t GUIDE_2 = 2;

  HandMove() { setHooks(0); }
  static void describe(eng::Fields<HandMove>& f);

  void start() override;
  void onEnable() override;
  void onDisable() override;

  void onPointerDown() override;
  void onDrag() override;
  void onPointerUp() override;

  void onDown(bool fromOnDown);
  // The body to drag under the aim ray, or null; removes a lock it hits (outside step 1).
  eng::Rigidbody* getTouchObj(bool formDown);
  void updateHandLine(bool formDown);
  void dismissLine();
  // GuideHelp: the guided object reached the thorns.
  void onGuide1Finish();

  // State.
  eng::Ref<Velk_Laser_new1> laser;
  eng::Ref<eng::Rigidbody> dragTarget;
  eng::Vec3 lastPos;
  int32_t guideStatus = GUIDE_NO;
  eng::Ref<eng::GameObject> guide;

 private:
  void setGuide(const char* path);
  void releaseTarget();
  eng::Routine holdStill();

  eng::Ref<HandDealMove> dragDeal_;
  eng::Vec3 pendingTarget_;
  bool movePending_ = false;
};
