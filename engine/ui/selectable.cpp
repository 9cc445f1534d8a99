/*
 * Chooses a look from the interactable switch, the press and the subclass's selected hook, and
 * shows it as a tint on the target graphic. Handlers and setters change a flag and call
 * refreshState, which derives the state afresh and hands its colour to applyTint, to be set at
 * once or faded. Fades are registered under this object, so a new tint or a disable can cancel the
 * running one.
 */
#include "engine/ui/selectable.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

namespace eng {

namespace {
const EnumEntry<Selectable::Transition> kTransitions[] = {
    {"None", Selectable::Transition::None},
    {"ColorTint", Selectable::Transition::ColorTint},
};
Color scaled(Color c, float k) {
  // Alpha is scaled as well and nothing is clamped: a multiplier of 2 turns an alpha of 0.5 into
  // 1.
  return {c.r * k, c.g * k, c.b * k, c.a * k};
}
}  // namespace

Selectable::Selectable() {
  setHooks(0);
}

void Selectable::describe(Fields<Selectable>& f) {
  f.field("interactable", &Selectable::interactable_);
  f.field("transition", &Selectable::transition, kTransitions);
  f.field("targetGraphic", &Selectable::targetGraphic);
  f.field("normalColor", &Selectable::normalColor);
  f.field("pressedColor", &Selectable::pressedColor);
  f.field("selectedColor", &Selectable::selectedColor);
  f.field("disabledColor", &Selectable::disabledColor);
  f.field("colorMultiplier", &Selectable::colorMultiplier);
  f.field("fadeDuration", &Selectable::fadeDuration);
}

void Selectable::awake() {
  if (!targetGraphic) targetGraphic.reset(getComponent<Graphic>());
}

void Selectable::onEnable() {
  pressed_ = false;
  refreshState(true);
}

void Selectable::onDisable() {
  pressed_ = false;
  // Cancelled before the plain colour is set, or a running fade would paint over it.
  engine().tweens().killAll(this);
  // A disabled element shows its plain colour, as it would after a fade back to normal.
  if (Graphic* g = targetGraphic.get())
    if (transition == Transition::ColorTint) g->setTint(scaled(normalColor, colorMultiplier));
}

void Selectable::setInteractable(bool v) {
  if (interactable_ == v) return;
  interactable_ = v;
  if (!v) pressed_ = false;
  // While inactive only the flag changes; onEnable shows the result later, without a fade.
  if (isActiveAndEnabled()) refreshState(false);
}

bool Selectable::isInteractable() const {
  return interactable_ && isActiveAndEnabled();
}

void Selectable::onPointerDown(const PointerEventData&) {
  if (!isInteractable()) return;
  pressed_ = true;
  refreshState(false);
}

void Selectable::onPointerUp(const PointerEventData&) {
  // Covers a release whose press was refused, or was dropped by setInteractable(false) or a
  // disable.
  if (!pressed_) return;
  pressed_ = false;
  refreshState(false);
}

void Selectable::refreshState(bool instant) {
  // The order is the priority: disabled wins over pressed, pressed over selected. The state is
  // kept current even when no tint is shown.
  if (!interactable_)
    state_ = State::Disabled;
  else if (pressed_)
    state_ = State::Pressed;
  else if (hasSelectedLook())
    state_ = State::Selected;
  else
    state_ = State::Normal;
  if (transition != Transition::ColorTint) return;
  Color c = normalColor;
  switch (state_) {
    case State::Normal:
      c = normalColor;
      break;
    case State::Pressed:
      c = pressedColor;
      break;
    case State::Selected:
      c = selectedColor;
      break;
    case State::Disabled:
      c = disabledColor;
      break;
  }
  applyTint(scaled(c, colorMultiplier), instant);
}

void Selectable::applyTint(Color target, bool instant) {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Tweens& tweens = engine().tweens();
  tweens.killAll(this);
  if (instant || fadeDuration <= 0) {
    g->setTint(target);
    return;
  }
  // Starts from the tint now on screen, so a fade interrupted halfway turns round without a jump.
  Color from = g->tint();
  // The graphic may be destroyed during the fade, so the tween holds a Ref and checks it at each
  // step.
  Ref<Graphic> ref(g);
  tweens
      .value(
          0, 1, fadeDuration,
          [ref, from, target](float t) {
            if (Graphic* gr = ref.get()) gr->setTint(lerp(from, target, t));
          },
          this)
      .setEase(Ease::Linear)
      .setRealTime();
}

}  // namespace eng
