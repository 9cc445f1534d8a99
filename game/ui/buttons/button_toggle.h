#pragma once
// An on/off switch showing the "on" or the "off" picture on the image of its object. A click
// flips it and calls onToggle; setting IsOn from code only changes the picture.
#include <memory>

#include "engine/assets/refs.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "game/ui/buttons/button_base.h"

class ButtonToggle : public ButtonBase {
 public:
  static void describe(eng::Fields<ButtonToggle>& f);

  // Takes the image of the object.
  void start() override;
  void OnClick() override { Toggle(); }

  void Toggle();
  bool IsOn() const { return isOn; }
  void setIsOn(bool value);
  void UpdateButtons();
  // After every flip; the base does nothing.
  virtual void onToggle() {}

  eng::Asset<eng::Sprite> on;
  eng::Asset<eng::Sprite> off;
  bool isOn = false;
  eng::Ref<eng::Image> img;
};
