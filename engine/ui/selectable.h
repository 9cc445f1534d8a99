#pragma once
// Base of the elements a player operates (buttons, text fields, toggles): the interactable
// switch and the colour tint of the target graphic for the normal, pressed and disabled looks.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace eng {

class Graphic;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class State { Normal, Pressed, Selected, Disabled };

  Selectable();
  static void describe(Fields<Selectable>& f);

  bool interactable() const { return interactable_; }
  void setInteractable(bool v);
  // Interactable, active and enabled: what a press needs to act.
  bool isInteractable() const;

  Transition transition = Transition::ColorTint;
  // The tinted graphic; the graphic on the same object when not set.
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  // Seconds of real time, so tints also fade while the game is paused.
  float fadeDuration = 0.1f;

  State currentState() const { return state_; }
  bool isPressed() const { return pressed_; }

  void onPointerDown(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 protected:
  // Recomputes the state and shows it (at once, or fading).
  void refreshState(bool instant);
  // Subclasses that keep a selected look while focused (text fields).
  virtual bool hasSelectedLook() const { return false; }

  bool interactable_ = true;

 private:
  void applyTint(Color target, bool instant);

  State state_ = State::Normal;
  bool pressed_ = false;
};

}  // namespace eng
