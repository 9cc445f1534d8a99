#pragma once
// Base of every dialog, on the root of its layout (which also carries the dialog's Canvas):
// shows and hides through the animator's "show" and "hide" triggers, closes on the back key
// while it is the top dialog, and reports its opening and closing. The hide delay runs in
// real time, so a dialog also closes while the game is frozen.
#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/timers.h"
#include "game/ui/dialog_type.h"

namespace eng {
class Canvas;
}

class Dialog : public eng::Component {
 public:
  Dialog() = default;
  static void describe(eng::Fields<Dialog>& f);

  // Creation, first frame and every frame; subclasses call the base hook first.
  void awake() override;
  void start() override;
  void update() override;

  virtual void Show();
  virtual void OnBackPressed();
  virtual void Close();
  virtual void DoClose();
  virtual void OnDialogCompleteClosed();
  void Hide();
  bool IsIdle();

  // The Canvas on the dialog's root that orders it among the dialogs; null without one.
  eng::Canvas* layer() const;
  int sortingOrder() const;
  void setSortingOrder(int order);

  eng::Ref<eng::Animator> anim;
  eng::Asset<eng::AnimationClip> hidingAnimation;
  eng::Event<Dialog*> onDialogOpened;
  eng::Event<Dialog*> onDialogClosed;
  eng::Event<> onDialogCompleteClosed;
  DialogType dialogType = DialogType::UpgradeClient;
  bool closeOnBack = true;
  std::string from;
  std::string info;  // the animator state IsIdle read last
  bool showedAnim = false;

 private:
  bool hiddenUntilStart_ = false;
  bool closing_ = false;
  eng::TimerHandle hideTimer_;
};
