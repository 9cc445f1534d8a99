#include "game/tools/hand_deal_ice.h"
#include "game/tools/hand_deal_move.h"
#include "game/tools/hand_deal_scale.h"

void HandDealMove::describe(eng::Fields<HandDealMove>& f) {
  f.field("centerOffset", &HandDealMove::centerOffset);
}

void HandDealScale::describe(eng::Fields<HandDealScale>& f) {
  f.field("initScale", &HandDealScale::initScale);
}

void HandDealScale::awake() {
  // Only the first activation counts: a shrunk object that is hidden and shown again keeps
  // its original floor.
  if (recorded_) return;
  recorded_ = true;
  initScale = transform().localScale();
}

void HandDealIce::describe(eng::Fields<HandDealIce>&) {}
