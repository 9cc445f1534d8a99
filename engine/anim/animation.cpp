/*
 * Plays the registered animators once per frame and teaches Resources to load clips and
 * controllers. Animators add themselves in awake and leave when destroyed; animate passes each
 * live, enabled one the frame's ticks, in registration order. That walk can run game code that
 * adds or removes animators, so the list keeps its indices stable until the walk ends.
 */
#include "engine/anim/animation.h"

#include <algorithm>

#include <stdexcept>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/resources.h"
#include "engine/platform/guarded_read.h"

namespace eng {

namespace {

std::string readOrThrow(const std::string& file) {
  std::string text;
  if (auto e = readInputFile(file, InputKind::Content, text)) throw std::runtime_error(e->reason);
  return text;
}

}  // namespace

Animation& Animation::install(Engine& engine) {
  if (Animation* a = engine.module<Animation>()) return *a;
  Resources& res = engine.resources();
  // Errors leave as exceptions: Resources logs them once with the resource path.
  res.registerLoader<AnimationClip>(
      [](const std::string& path, const std::string& file) {
        std::string error;
        // The empty source keeps a file name out of the message, so the logged line doesn't name
        // the resource twice.
        auto clip = AnimationClip::parse(readOrThrow(file), "", &error);
        if (!clip) throw std::runtime_error(error);
        if (clip->name().empty()) clip->setName(path);
        return clip;
      },
      {".anim.json"});
  res.registerLoader<AnimatorController>(
      [&res](const std::string&, const std::string& file) {
        std::string error;
        // Lets the controller parser fetch clips through the same Resources. The static cast
        // relies on loadErased being asked for exactly AnimationClip.
        auto clips = [&res](const std::string& path, std::string* why) {
          return std::static_pointer_cast<const AnimationClip>(
              res.loadErased(typeid(AnimationClip), path, why));
        };
        auto ctl = AnimatorController::parse(readOrThrow(file), "", clips, &error);
        if (!ctl) throw std::runtime_error(error);
        return ctl;
      },
      {".controller.json"});
  return *engine.addModule(std::make_unique<Animation>());
}

Animation& Animation::of(Engine& engine) {
  if (Animation* a = engine.module<Animation>()) return *a;
  return install(engine);
}

void Animation::add(Animator* a) {
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end())
    animators_.push_back(a);
}

void Animation::remove(Animator* a) {
  auto it = std::find(animators_.begin(), animators_.end(), a);
  if (it == animators_.end()) return;
  // Erasing during the walk would shift later entries down: removing slot 1 while i is 1 would
  // move slot 2 into it, and ++i would then skip that animator. A null holds the position until
  // animate compacts the list.
  if (walking_) {
    *it = nullptr;
    holes_ = true;
  } else {
    animators_.erase(it);
  }
}

int Animation::animatorCount() const {
  return static_cast<int>(std::count_if(animators_.begin(), animators_.end(),
                                        [](Animator* a) { return a != nullptr; }));
}

void Animation::animate(Engine& engine) {
  const double game = static_cast<double>(engine.time().frameGameTicks());
  const double real = static_cast<double>(engine.time().frameRealTicks());
  walking_ = true;
  // Animators woken by an event during the walk start playing next frame.
  const size_t n = animators_.size();
  // Index rather than iterate, because add may reallocate the vector during the walk.
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i];
    if (!a || !a->alive() || !a->isActiveAndEnabled()) continue;
    a->advance(a->updateMode() == Animator::UpdateMode::UnscaledTime ? real : game);
  }
  walking_ = false;
  if (holes_) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    holes_ = false;
  }
}

}  // namespace eng
