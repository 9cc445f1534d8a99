/*
 * Animates the hint hand and its ring along the gesture's points. start projects the points onto
 * the drawing plane, places the fixed parts and records original scales and alphas; after that,
 * update turns time into a loop phase from 0 to 1 and pose sets position, scale and alpha from
 * that phase alone. A tap with a set moment goes through poseTimed, which picks the phase to pose.
 * The parts are hidden while the tutorial's own guide is visible.
 */
#include "game/level_play/hint_gesture.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/level_play/game_controller.h"
#include "game/tools/hand_move.h"

namespace {

using Gesture = HintGesture::Gesture;

constexpr eng::EnumEntry<Gesture> kGestureNames[] = {
    {"tap", Gesture::Tap},
    {"hold", Gesture::Hold},
    {"drag", Gesture::Drag},
};

// Hand size at full press, as a share of its normal size.
constexpr float kPressedScale = 0.82f;

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
// Smoothstep: flat at both ends, so movements start and stop gently. For example, 0.25 gives
// 0.0625 * 2.5, about 0.16.
float smooth(float v) {
  v = clamp01(v);
  return v * v * (3 - 2 * v);
}
// 0 before `a`, 1 after `b`, eased between.
float ramp(float t, float a, float b) {
  return smooth((t - a) / (b - a));
}

}  // namespace

std::span<const eng::EnumEntry<Gesture>> describeEnum(Gesture) {
  return kGestureNames;
}

void HintGesture::describe(eng::Fields<HintGesture>& f) {
  f.field("gesture", &HintGesture::gesture);
  f.field("points", &HintGesture::points);
  f.field("tool", &HintGesture::tool);
  f.field("drawDepth", &HintGesture::drawDepth);
  f.field("period", &HintGesture::period);
  f.field("dotSpacing", &HintGesture::dotSpacing);
  f.field("pressAt", &HintGesture::pressAt);
  f.field("hand", &HintGesture::hand);
  f.field("ring", &HintGesture::ring);
  f.field("head", &HintGesture::head);
  f.field("dot", &HintGesture::dot);
  f.field("scaleIcon", &HintGesture::scaleIcon);
  f.field("iceIcon", &HintGesture::iceIcon);
}

void HintGesture::start() {
  // layOut must come before pose(0), which makes the hand transparent; read afterwards, the base
  // alphas would be 0 and the hand would stay invisible. It also switches off unused icons and the
  // dot template, so the active children collected next are just the parts to hide and show again.
  layOut();
  for (auto* t : transform().children())
    if (t->gameObject().activeSelf()) parts_.push_back(&t->gameObject());
  showParts();
  pose(0);
}

void HintGesture::showParts() {
  // The first level's tutorial already shows the same gesture; two hands would only confuse.
  const bool show = !tutorialShowing();
  // Acts only on a change, as update calls this every frame.
  if (show == partsShown_) return;
  partsShown_ = show;
  for (auto& p : parts_)
    if (auto* o = p.get()) o->setActive(show);
}

bool HintGesture::tutorialShowing() const {
  const GameController* gc = GameController::Instance();
  const auto* move = gc ? dynamic_cast<const HandMove*>(gc->hand.get()) : nullptr;
  const eng::GameObject* guide = move ? move->guide.get() : nullptr;
  return guide && guide->activeInHierarchy();
}

void HintGesture::update() {
  showParts();
  if (path_.empty() || period <= 0) return;
  if (pressAt > 0 && gesture == Gesture::Tap) {
    // Game time, so the press keeps step with the level when play is slowed or paused; the looping
    // hint below uses real time.
    sinceStart_ += engine().time().deltaTime();
    poseTimed();
    return;
  }
  clock_ = std::fmod(clock_ + engine().time().unscaledDeltaTime(), period);
  pose(clock_ / period);
}

void HintGesture::layOut() {
  path_.clear();
  along_.clear();
  if (points.empty()) return;
  // Seen from the camera, a point on the drawing plane covers the play-plane point it shows.
  const eng::Camera* cam = eng::Camera::main(engine());
  const eng::Vec3 eye = cam ? cam->transform().position() : eng::Vec3{0, 0, drawDepth - 1};
  for (eng::Vec3 p : points) {
    // Similar triangles along the line of sight: with the eye at z = -10, a point at z = 0 and
    // drawDepth -1.6, k is 8.4 / 10 = 0.84. A point level with the eye has no such scale and is
    // left where it is.
    const float dz = p.z - eye.z;
    const float k = std::fabs(dz) < 1e-4f ? 1.0f : (drawDepth - eye.z) / dz;
    path_.push_back(eye + (p - eye) * k);
  }
  // A tap or a hold uses its first point only.
  if (gesture != Gesture::Drag) path_.resize(1);
  float total = 0;
  for (size_t i = 0; i < path_.size(); ++i) {
    if (i > 0) total += (path_[i] - path_[i - 1]).length();
    along_.push_back(total);
  }

  // Remembers each sprite's own alpha, so that fade can work from it every frame.
  auto keep = [](eng::GameObject* root, std::vector<Faded>& out) {
    out.clear();
    if (!root) return;
    for (auto* r : root->getComponentsInChildren<eng::SpriteRenderer>(true))
      out.push_back({r, r->color().a});
  };
  keep(hand.get(), handSprites_);
  keep(ring.get(), ringSprites_);
  if (auto* h = hand.get()) handScale_ = h->transform().localScale();
  if (auto* r = ring.get()) {
    ringScale_ = r->transform().localScale();
    r->transform().setPosition(path_.front());
  }
  if (auto* ic = scaleIcon.get()) ic->setActive(tool == HandManager::HandType::SCALE);
  if (auto* ic = iceIcon.get()) ic->setActive(tool == HandManager::HandType::ICE);

  // A drag with no real length has no direction, so it gets neither arrow head nor dots.
  const bool drag = gesture == Gesture::Drag && path_.size() >= 2 && total > 1e-3f;
  if (auto* hd = head.get()) {
    hd->setActive(drag);
    if (drag) {
      // The last stretch's direction, over a length long enough to be steady.
      const eng::Vec3 end = path_.back();
      eng::Vec3 from = path_.front();
      // Walks back from the end to the first point at least 0.3 away, or to the start if none is
      // that far.
      for (size_t i = path_.size() - 1; i-- > 0;)
        if ((end - path_[i]).length() >= 0.3f || i == 0) {
          from = path_[i];
          break;
        }
      const eng::Vec3 d = end - from;
      hd->transform().setPosition(end);
      hd->transform().setEulerAngles({0, 0, std::atan2(d.y, d.x) * 180.0f / 3.14159265f});
    }
  }
  if (auto* d = dot.get()) {
    d->setActive(false);
    if (drag && dotSpacing > 0) {
      // Dots from the press to just short of the arrow head.
      eng::GameObject* parent =
          d->transform().parent() ? &d->transform().parent()->gameObject() : &gameObject();
      size_t seg = 1;
      // Spacing is measured along the path, so dots stay even across corners: a path of 1.5 with
      // spacing 0.32 gets dots at 0.32, 0.64 and 0.96, since the limit is 1.15.
      for (float s = dotSpacing; s < total - 0.35f; s += dotSpacing) {
        while (seg + 1 < along_.size() && along_[seg] < s) ++seg;
        const float len = along_[seg] - along_[seg - 1];
        const float t = len > 0 ? (s - along_[seg - 1]) / len : 0;
        if (eng::GameObject* copy = eng::instantiate(engine(), *d, parent)) {
          copy->transform().setPosition(path_[seg - 1] + (path_[seg] - path_[seg - 1]) * t);
          copy->setActive(true);
        }
      }
    }
  }
}

eng::Vec3 HintGesture::fingerAt(float phase) const {
  if (path_.empty()) return {};
  if (gesture != Gesture::Drag || path_.size() < 2) return path_.front();
  const float total = along_.back();
  // The finger rests at the start until phase 0.22 and at the end from 0.78, leaving time for the
  // press and the release; at 0.5 it is halfway along.
  const float s = ramp(phase, 0.22f, 0.78f) * total;
  size_t i = 1;
  while (i + 1 < along_.size() && along_[i] < s) ++i;
  const float len = along_[i] - along_[i - 1];
  const float t = len > 0 ? clamp01((s - along_[i - 1]) / len) : 1;
  return path_[i - 1] + (path_[i] - path_[i - 1]) * t;
}

void HintGesture::poseTimed() {
  // The tap's own loop, from its hover on, placed so that its press falls on the moment.
  constexpr float kPressPhase = 0.34f, kHover = 0.2f, kRippleEnd = 0.86f;
  // With pressAt 3 and period 1.8, the tap's animation runs from about 2.75 s to 3.94 s. It stops
  // at phase 0.86, where the ripple has faded out and before the hand begins to fade at 0.88, so
  // the hand stays visible.
  const float phase = kPressPhase + (sinceStart_ - pressAt) / period;
  if (phase >= kHover && phase < kRippleEnd) {
    pose(phase);
    return;
  }
  pose(kHover);
  if (auto* r = ring.get()) {
    // Waiting, the ring closes in on the point as the moment nears; after it, it rests small.
    const float left = pressAt - sinceStart_;
    // The ring is at 1.3 times its size until 1.5 s before the press, then shrinks; with 0.75 s
    // left the factor is 0.925.
    const float k = left > 0 ? 0.55f + 0.75f * std::clamp(left / 1.5f, 0.0f, 1.0f) : 0.55f;
    r->transform().setLocalScale(ringScale_ * k);
  }
}

void HintGesture::pose(float t) {
  float pressed = 0, alpha = 1, ringScale = 1, ringAlpha = 0.9f;
  switch (gesture) {
    case Gesture::Drag:
      alpha = ramp(t, 0.0f, 0.1f) * (1 - ramp(t, 0.88f, 1.0f));
      // Fully pressed by 0.2, just before fingerAt starts to move, and released only after it has
      // stopped.
      pressed = ramp(t, 0.12f, 0.2f) * (1 - ramp(t, 0.84f, 0.9f));
      ringAlpha = 0.9f;
      break;
    case Gesture::Tap: {
      alpha = ramp(t, 0.0f, 0.12f) * (1 - ramp(t, 0.88f, 1.0f));
      pressed = ramp(t, 0.3f, 0.38f) * (1 - ramp(t, 0.46f, 0.54f));
      // A ripple leaves the press and fades.
      const float r = clamp01((t - 0.36f) / 0.5f);
      ringScale = 0.55f + 0.75f * r;
      ringAlpha = t < 0.36f ? 0.5f : 0.95f * (1 - r);
      break;
    }
    case Gesture::Hold:
      alpha = ramp(t, 0.0f, 0.1f) * (1 - ramp(t, 0.9f, 1.0f));
      pressed = ramp(t, 0.14f, 0.22f) * (1 - ramp(t, 0.8f, 0.88f));
      // While held, the ring closes in on the press, as the beam works on the body.
      ringScale = 1.2f - 0.5f * ramp(t, 0.22f, 0.8f);
      ringAlpha = 0.95f * pressed + 0.35f * (1 - pressed);
      break;
  }
  if (auto* h = hand.get()) {
    h->transform().setPosition(fingerAt(t));
    // Scales the recorded size, not the current one, so that repeated frames do not shrink the
    // hand further.
    const float k = 1 - (1 - kPressedScale) * pressed;
    h->transform().setLocalScale(handScale_ * k);
    fade(handSprites_, alpha);
  }
  if (auto* r = ring.get()) {
    r->transform().setLocalScale(ringScale_ * ringScale);
    // In a drag the ring marks the starting point and stays visible while the hand fades between
    // loops.
    fade(ringSprites_, gesture == Gesture::Drag ? ringAlpha : ringAlpha * alpha);
  }
}

void HintGesture::fade(std::vector<Faded>& sprites, float alpha) {
  for (auto& f : sprites)
    if (auto* r = f.renderer.get()) {
      eng::Color c = r->color();
      // Computed from the base alpha; multiplying the current one would fade the sprite for good.
      c.a = f.base * alpha;
      r->setColor(c);
    }
}
