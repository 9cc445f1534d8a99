#pragma once
// The goal. When the hero arrives it turns toward him, leaves its arrival effect between
// the two (the effect ends itself) and plays "win".
//
// Prefab "Man/Door1": root tagged "Door" on layer "DOOR" with a trigger BoxCollider, Door
// and an Animator (trigger "win"). Fields: "animator", "effectPrefab" (default
// "Effects/DoorArrive").
#include "engine/anim/animator.h"
#include "engine/assets/refs.h"
#include "engine/core/component.h"

namespace eng {
template <class T>
class Fields;
}

class Door : public eng::Component {
 public:
  eng::Ref<eng::Animator> animator;
  eng::PrefabRef effectPrefab;

  Door() { setHooks(0); }
  static void describe(eng::Fields<Door>& f);

  // `man` is the hero's object.
  void onWin(eng::GameObject* man);
};
