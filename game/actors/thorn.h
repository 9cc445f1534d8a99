#pragma once
// Spikes: a hero whose body bumps into them dies (with blood). Nothing else reacts.
//
// Prefab "Level/Thorns": a red row of spikes with one solid BoxCollider on "Default"; no fields.
#include "engine/core/component.h"

namespace eng {
template <class T>
class Fields;
struct Collision;
}  // namespace eng

class Thorn : public eng::Component {
 public:
  Thorn() { setHooks(0); }
  static void describe(eng::Fields<Thorn>& f);

  void onCollisionEnter(const eng::Collision& c) override;
};
