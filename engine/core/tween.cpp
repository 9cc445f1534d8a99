/*
 * Animates values by calling a stored function with eased progress as time passes. The creating
 * methods capture start and end values in a closure and queue it as a shared Tween, returning a
 * reference on which ease, delay, clock and completion callback can be set. Each update advances
 * the active tweens by the frame's ticks, then drops those that completed, were killed or lost
 * their owner.
 */
#include "engine/core/tween.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace eng {

float applyEase(Ease e, float t) {
  t = clamp01(t);
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      // The two halves meet at t = 0.5, where both give 0.5.
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      // Overshoots before settling: t = 0.5 gives about 1.088, so setters may receive values
      // beyond the end.
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

Tween& Tweens::add(Ticks duration, std::function<void(float, bool)> apply, const Object* owner) {
  auto tw = std::make_shared<Tween>();
  tw->duration_ = std::max<Ticks>(0, duration);
  tw->apply_ = std::move(apply);
  if (owner) {
    tw->hasOwner_ = true;
    tw->slot_ = owner->slot();
    tw->gen_ = owner->generation();
  }
  tweens_.push_back(tw);
  // The list holds pointers, so its growth does not move the tween, but the reference is good only
  // while the tween is kept.
  return *tweens_.back();
}

Tween& Tweens::value(float from, float to, double seconds, std::function<void(float)> setter,
                     const Object* owner) {
  return add(
      secondsToTicks(seconds),
      [from, to, setter = std::move(setter)](float k, bool last) {
        if (setter) setter(last ? to : lerpf(from, to, k));
      },
      owner);
}

Tween& Tweens::move(Transform& t, Vec3 to, double seconds) {
  Vec3 from = t.position();
  GameObject* go = &t.gameObject();
  // The closure holds a raw object pointer; passing the same object as owner keeps update from
  // calling it after the object is destroyed.
  return add(
      secondsToTicks(seconds),
      [go, from, to](float k, bool last) {
        go->transform().setPosition(last ? to : lerp(from, to, k));
      },
      go);
}

Tween& Tweens::moveLocal(Transform& t, Vec3 to, double seconds) {
  Vec3 from = t.localPosition();
  GameObject* go = &t.gameObject();
  return add(
      secondsToTicks(seconds),
      [go, from, to](float k, bool last) {
        go->transform().setLocalPosition(last ? to : lerp(from, to, k));
      },
      go);
}

Tween& Tweens::scale(Transform& t, Vec3 to, double seconds) {
  Vec3 from = t.localScale();
  GameObject* go = &t.gameObject();
  return add(
      secondsToTicks(seconds),
      [go, from, to](float k, bool last) {
        go->transform().setLocalScale(last ? to : lerp(from, to, k));
      },
      go);
}

void Tweens::killAll(const Object* owner) {
  // The generation must match too, so tweens of an earlier object in the same slot are left alone.
  for (auto& t : tweens_)
    if (t->hasOwner_ && t->slot_ == owner->slot() && t->gen_ == owner->generation()) t->kill();
}

void Tweens::update(Ticks gameDelta, Ticks realDelta) {
  // Tweens made by callbacks during this pass start moving next frame.
  std::vector<TweenPtr> current = tweens_;
  // The copied shared pointers keep each tween alive even if a callback clears the list.
  for (auto& t : current) {
    if (!t->active()) continue;
    Ticks d = t->mode_ == TimeMode::Game ? gameDelta : realDelta;
    if (t->delay_ > 0) {
      // Time left over after the delay is not lost: a delay of 30 ticks in a frame of 50 advances
      // the tween by 20.
      Ticks used = std::min(t->delay_, d);
      t->delay_ -= used;
      d -= used;
      if (t->delay_ > 0) continue;
    }
    // A stopped clock makes no step, but a zero-length tween whose delay is over still completes.
    if (d <= 0 && t->duration_ > 0) continue;
    t->elapsed_ += d;
    float k = t->duration_ <= 0 ? 1.0f
                                : static_cast<float>(std::min<double>(
                                      1.0, static_cast<double>(t->elapsed_) / t->duration_));
    float eased = k >= 1.0f ? 1.0f : applyEase(t->ease_, k);
    if (t->apply_) t->apply_(eased, k >= 1.0f);
    // The setter may have killed the tween or destroyed its owner, in which case the completion
    // callback must not run.
    if (k >= 1.0f && t->active()) {
      t->completed_ = true;
      if (t->onComplete_) t->onComplete_();
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [](const TweenPtr& t) { return !t->active(); }),
                tweens_.end());
}

}  // namespace eng
