#pragma once
// Pays coins out with the fly-in effect and a buzz before the balance changes: the effect
// plays for 50 frames' worth of game time (0.83 s), the phone starts buzzing 1/6 s before the
// end, and then the whole amount lands at once. Both delays are game time, bound to this
// component: a paused game pays later, and a payout whose scene is left is lost.
#include <functional>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class CoinManager : public eng::Component {
 public:
  static constexpr double kPayDelay = 50.0 / 60.0;
  static constexpr double kBuzzDelay = 40.0 / 60.0;
  static constexpr int kBuzzFrames = 11;

  CoinManager() { setHooks(0); }
  static void describe(eng::Fields<CoinManager>& f);

  // The coin manager created last, while it lives.
  static CoinManager* Instance() { return instance_.get(); }

  // The fly-in, inactive between payouts; payouts that overlap share it.
  eng::Ref<eng::GameObject> addCoinEffect;

  // `callback` (may be empty) runs right after the balance has changed.
  void addCoin(int addCoinCount, std::function<void()> callback = {});
  // Spends at once, without effect or check. The balance saturates at the int range rather
  // than wrapping round.
  void useCoin(int useCoinCount);
  // One short vibration per frame on kBuzzFrames consecutive frames, the first at once.
  eng::Routine vibrate();

  void awake() override;
  void onDestroy() override;

 private:
  static eng::Ref<CoinManager> instance_;
};
