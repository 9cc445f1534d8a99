#pragma once
// The goal. When the hero arrives it turns toward him, leaves its arrival effect between
// the two (the effect ends itself) and plays "win".
//
// Prefab "Man/Door1" (assets/resources/Man/Door1.json): the root, tagged "Door" on layer
// "DOOR", carries a trigger BoxCollider, Door and an Animator ("Man/Anim/DoorAnim": the leaf
// swings open on trigger "win"). Fields: "animator" (the root's), "effectPrefab"
// ("Man/Effects/DoorArrive", a burst that ends itself after 1.5 s). A skin variant overrides
// "MeshRenderer.material" (default "Level/Mat/Door1") on Hinge/Leaf.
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
