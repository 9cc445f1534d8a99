/*
 * Opens a dialog in two steps: GetDialog copies a template, then the pointer overload of
 * ShowDialog applies the option, pushes the copy and shows it. Closing comes back through the
 * dialog's onDialogClosed event, whose handler pops the stack and shows the next dialog down. Both
 * paths share current and dialogs, so the order in which these two change matters.
 */
#include "game/ui/dialog_controller.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

eng::Ref<DialogController> DialogController::instance_;

namespace {

// Destroys the object directly instead of calling Close, so no hide animation plays and
// OnOneDialogClosed is not called.
void discard(Dialog* dialog) {
  if (dialog && dialog->alive()) dialog->gameObject().destroy();
}

}  // namespace

void DialogController::describe(eng::Fields<DialogController>& f) {
  f.field("baseDialogs", &DialogController::baseDialogs);
  f.method("CloseCurrentDialog", &DialogController::CloseCurrentDialog);
}

DialogController* DialogController::instance() {
  return instance_.get();
}

void DialogController::awake() {
  instance_.reset(this);
  engine().scenes().sceneLoaded.add(this, &DialogController::OnSceneLoaded);
}

void DialogController::onDestroy() {
  engine().scenes().sceneLoaded.remove(this, &DialogController::OnSceneLoaded);
  // Only the controller holding the slot empties it, so destroying an older one leaves a newer one
  // reachable.
  if (instance_.raw() == this) instance_.reset();
}

void DialogController::ShowDialog(int type) {
  if (type < 0 || type >= kDialogTypeCount) {
    eng::logError("kvt DialogController: {} is no dialog kind", type);
    return;
  }
  ShowDialog(static_cast<DialogType>(type), DialogShow::DONT_SHOW_IF_OTHERS_SHOWING, "");
}

void DialogController::ShowDialog(DialogType type, DialogShow option, const std::string& from) {
  // Tested before copying, so asking again for the kind on top creates nothing.
  if (isTopDialog(type)) return;
  ShowDialog(GetDialog(type, from), option);
}

Dialog* DialogController::GetDialog(DialogType type, const std::string& from) {
  const auto index = static_cast<size_t>(type);
  // A negative kind turns into a huge size_t, fails the bounds test and is logged as having no
  // template.
  Dialog* tmpl = index < baseDialogs.size() ? baseDialogs[index].get() : nullptr;
  if (!tmpl) {
    eng::logError("kvt DialogController: no template for the {} dialog", dialogTypeName(type));
    return nullptr;
  }
  tmpl->dialogType = type;
  tmpl->from = from;
  Dialog* copy = eng::instantiate(engine(), *tmpl, transform().position(), transform().rotation());
  if (!copy) {
    eng::logError("kvt DialogController: the {} dialog could not be copied", dialogTypeName(type));
    return nullptr;
  }
  copy->dialogType = type;
  copy->from = from;
  return copy;
}

void DialogController::ShowDialog(Dialog* dialog, DialogShow option) {
  if (!dialog || !dialog->alive()) return;
  if (Dialog* cur = current.get()) {
    // Repeats the kind test for callers that pass in a dialog they already have; the newcomer is
    // the one destroyed.
    if (cur->dialogType == dialog->dialogType) {
      discard(dialog);
      return;
    }
    switch (option) {
      case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
        discard(dialog);
        return;
      case DialogShow::REPLACE_CURRENT:
        // The order is read before Close, which may destroy cur at once. Close also raises
        // onDialogClosed before it returns, so cur has left the stack by the time the new dialog
        // is pushed.
        dialog->setSortingOrder(cur->sortingOrder());
        cur->Close();
        break;
      case DialogShow::STACK:
        cur->Hide();
        break;
      case DialogShow::SHOW_PREVIOUS:
        break;
      case DialogShow::OVER_CURRENT:
        // Over a dialog at order 5 the new one gets 15.
        dialog->setSortingOrder(cur->sortingOrder() + 10);
        break;
    }
  }
  current.reset(dialog);
  // A dialog shown again still has its listeners and its stack entry; adding them again would
  // duplicate both.
  if (option != DialogShow::SHOW_PREVIOUS) {
    dialog->onDialogOpened.add(this, &DialogController::OnOneDialogOpened);
    dialog->onDialogClosed.add(this, &DialogController::OnOneDialogClosed);
    dialogs.emplace_back(dialog);
  }
  dialog->Show();
  onDialogsOpened.raise();
}

void DialogController::CloseCurrentDialog() {
  if (Dialog* cur = current.get()) cur->Close();
}

void DialogController::CloseDialog(DialogType type) {
  if (isTopDialog(type)) current->Close();
}

bool DialogController::IsDialogShowing() const {
  return current.get() != nullptr;
}

bool DialogController::IsDialogShowing(DialogType type) const {
  return isTopDialog(type);
}

bool DialogController::isTopDialog(DialogType type) const {
  Dialog* cur = current.get();
  return cur && cur->dialogType == type;
}

void DialogController::OnOneDialogOpened(Dialog*) {}

void DialogController::OnOneDialogClosed(Dialog* dialog) {
  // A dialog that is not current is ignored here. With A below B, closing B empties current, pops
  // B and shows A. Emptying current first matters, because ShowDialog would otherwise apply its
  // same-kind test to A against the closing B.
  if (!dialog || current.get() != dialog) return;
  current.reset();
  if (!dialogs.empty()) dialogs.pop_back();
  // Dialogs destroyed by other means are skipped.
  while (!dialogs.empty() && !dialogs.back()) dialogs.pop_back();
  if (dialogs.empty()) {
    onDialogsClosed.raise();
  } else {
    ShowDialog(dialogs.back().get(), DialogShow::SHOW_PREVIOUS);
  }
}

void DialogController::closeAll() {
  // With current empty, OnOneDialogClosed returns early for each Close below, so no lower dialog
  // is shown again in between. Listeners of onDialogsClosed hear once, at the end.
  current.reset();
  while (!dialogs.empty()) {
    eng::Ref<Dialog> top = dialogs.back();
    dialogs.pop_back();
    if (Dialog* d = top.get()) d->Close();
  }
  onDialogsClosed.raise();
}

// Unlike closeAll, raises neither the dialogs' own closed events nor onDialogsClosed.
void DialogController::forceClear() {
  current.reset();
  while (!dialogs.empty()) {
    eng::Ref<Dialog> top = dialogs.back();
    dialogs.pop_back();
    discard(top.get());
  }
}

void DialogController::OnSceneLoaded(const eng::SceneInfo&, eng::LoadSceneMode) {
  forceClear();
  engine().time().setTimeScale(1.0f);
}
