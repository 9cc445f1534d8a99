#pragma once
// Base of the game's own buttons: connects the button on the same object to OnClick, the one
// operation subclasses override. An object without a button never receives OnClick.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

class ButtonBase : public eng::Component {
 public:
  ButtonBase() { setHooks(0); }
  static void describe(eng::Fields<ButtonBase>& f);

  // Creation: takes the button and routes its clicks to OnClick. Subclasses that override it
  // call it first.
  void awake() override;
  // The first-frame step; the base does nothing.
  void start() override {}
  virtual void OnClick() {}

  void onDestroy() override;

  eng::Ref<eng::Button> btn;

 private:
  void clicked() { OnClick(); }
};
