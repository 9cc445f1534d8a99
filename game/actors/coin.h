#pragma once
// A coin lying in the level. The hero picks it up by touching it: +15 to the attempt's
// bonusCoinCount (paid only on a win), a pick-up effect, a buzz, and the coin is gone.
// Other bodies and the tools' rays pass through it.
//
// Prefab "Level/Coin": a gold disc on layer "MONEY" with a trigger SphereCollider and Money.
// Fields: "addCoinCount" (15), "dimissEffectPrefab" ("Level/CoinPick", a burst that ends itself).
#include "engine/assets/refs.h"
#include "engine/core/component.h"

namespace eng {
template <class T>
class Fields;
class Collider;
}  // namespace eng

class Money : public eng::Component {
 public:
  int addCoinCount = 15;
  eng::PrefabRef dimissEffectPrefab;
  bool used = false;

  Money() { setHooks(0); }
  static void describe(eng::Fields<Money>& f);

  void onTriggerEnter(eng::Collider& other) override;
  void dismissToAddMoney();
};
