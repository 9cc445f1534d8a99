#pragma once
// The engine module that plays every animator once per frame, in the animate phase, in the
// order the animators woke, and the loaders of clips and controllers by resource path.
#include <vector>

#include "engine/core/engine.h"

namespace eng {

class Animator;

class Animation : public EngineModule {
 public:
  // Adds the module to the engine (once) and registers the resource loaders of
  // AnimationClip ("X.anim.json") and AnimatorController ("X.controller.json"). Apps call it
  // while setting up the engine, before loading scenes, and never from inside a frame.
  static Animation& install(Engine& engine);
  // The installed module; installs it when missing (an animator woke in a bare engine).
  static Animation& of(Engine& engine);

  void animate(Engine& engine) override;

  int animatorCount() const;

 private:
  friend class Animator;
  void add(Animator* a);
  void remove(Animator* a);

  std::vector<Animator*> animators_;  // null entries are removed after the walk
  bool walking_ = false;
  bool holes_ = false;
};

}  // namespace eng
