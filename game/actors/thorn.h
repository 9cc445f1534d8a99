#pragma once
// Spikes: a hero or a guard whose body bumps into them dies (with blood). Nothing else
// reacts.
//
// Prefab "Level/Thorns": six red spikes on a grey base, one solid BoxCollider 1.8 x 0.3 on
// "Default"; no fields.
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
