#include "game/ui/dialog.h"

#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "game/ui/dialog_controller.h"

void Dialog::describe(eng::Fields<Dialog>& f) {
  f.field("anim", &Dialog::anim);
  f.field("hidingAnimation", &Dialog::hidingAnimation);
  f.field("dialogType", &Dialog::dialogType);
  f.field("closeOnBack", &Dialog::closeOnBack);
  f.field("from", &Dialog::from);
  f.method("Close", &Dialog::Close);
  f.method("OnBackPressed", &Dialog::OnBackPressed);
}

void Dialog::awake() {
  if (!anim) anim.reset(getComponent<eng::Animator>());
  // A dialog opened mid-frame would draw its template's figures for one frame: its
  // first-frame hook fills it in at the next frame's start, so it is drawn from then on.
  if (eng::Canvas* c = layer(); c && c->enabled()) {
    c->setEnabled(false);
    hiddenUntilStart_ = true;
  }
}

void Dialog::start() {
  if (eng::Canvas* c = layer(); c && hiddenUntilStart_) c->setEnabled(true);
  hiddenUntilStart_ = false;
  onDialogCompleteClosed.add(this, &Dialog::OnDialogCompleteClosed);
}

void Dialog::update() {
  if (!closeOnBack || closing_) return;
  eng::Input* input = engine().module<eng::Input>();
  if (!input || !input->backKeyDown()) return;
  DialogController* dc = DialogController::instance();
  if (dc && dc->isTopDialog(dialogType)) OnBackPressed();
}

void Dialog::Show() {
  gameObject().setActive(true);
  if (anim && IsIdle() && !showedAnim) {
    showedAnim = true;
    anim->setTrigger("show");
    onDialogOpened.raise(this);
  }
}

void Dialog::OnBackPressed() {
  Close();
}

void Dialog::Close() {
  // A second close (a button and the back key in one frame) changes nothing.
  if (closing_) return;
  closing_ = true;
  const bool animated = anim && IsIdle() && hidingAnimation;
  if (animated) {
    anim->setTrigger("hide");
    hideTimer_ = engine().timers().after(
        hidingAnimation->length(), [this] { DoClose(); }, this, eng::TimeMode::Real);
  }
  // The stack is updated now, while this dialog still exists, even when it goes at once.
  onDialogClosed.raise(this);
  if (!animated) DoClose();
}

void Dialog::DoClose() {
  gameObject().destroy();
  onDialogCompleteClosed.raise();
}

void Dialog::OnDialogCompleteClosed() {
  onDialogCompleteClosed.remove(this, &Dialog::OnDialogCompleteClosed);
}

void Dialog::Hide() {
  gameObject().setActive(false);
}

bool Dialog::IsIdle() {
  eng::Animator* a = anim.get();
  info = a ? a->currentStateName() : std::string();
  return a && a->isCurrentState("Idle");
}

eng::Canvas* Dialog::layer() const {
  return getComponent<eng::Canvas>();
}

int Dialog::sortingOrder() const {
  eng::Canvas* c = layer();
  return c ? c->sortingOrder() : 0;
}

void Dialog::setSortingOrder(int order) {
  if (eng::Canvas* c = layer()) {
    c->setOverrideSorting(true);
    c->setSortingOrder(order);
  }
}
