#pragma once
// The one place that opens dialogs: copies the template of a kind, keeps the open dialogs on a
// stack, applies the DialogShow option to the dialog on screen, and brings back the dialog
// below when the top one closes. A scene load destroys whatever is open and sets time scale 1.
#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"
#include "game/ui/dialog.h"
#include "game/ui/dialog_type.h"

class DialogController : public eng::Component {
 public:
  DialogController() { setHooks(0); }
  static void describe(eng::Fields<DialogController>& f);

  // The controller created last, while it lives.
  static DialogController* instance();

  void awake() override;
  void onDestroy() override;

  void ShowDialog(int type);
  void ShowDialog(DialogType type, DialogShow option, const std::string& from);
  // A copy of the kind's template, not yet shown; null (logged) when the kind has none.
  Dialog* GetDialog(DialogType type, const std::string& from);
  void ShowDialog(Dialog* dialog, DialogShow option);
  void CloseCurrentDialog();
  void CloseDialog(DialogType type);
  bool IsDialogShowing() const;
  bool IsDialogShowing(DialogType type) const;
  bool isTopDialog(DialogType type) const;
  void OnOneDialogOpened(Dialog* dialog);
  void OnOneDialogClosed(Dialog* dialog);
  void closeAll();
  void forceClear();
  void OnSceneLoaded(const eng::SceneInfo& scene, eng::LoadSceneMode mode);

  Dialog* currentDialog() const { return current.get(); }
  size_t stackSize() const { return dialogs.size(); }

  eng::Ref<Dialog> current;
  std::vector<eng::Ref<Dialog>> baseDialogs;  // templates, by DialogType value
  eng::Event<> onDialogsOpened;
  eng::Event<> onDialogsClosed;
  std::vector<eng::Ref<Dialog>> dialogs;  // the stack; back() is the top

 private:
  static eng::Ref<DialogController> instance_;
};
