/*
 * Turns the text of a dialog kind into a DialogType by its described enum name and opens that
 * dialog in the active scene. Checking a name needs no engine, so the command line can do it
 * before anything starts. Opening needs a loaded scene, because the dialog comes from that scene's
 * DialogController. Both go through one lookup and so accept the same spellings.
 */
#include "app/dialog_option.h"

#include <algorithm>

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "game/data/brush_manager.h"
#include "game/data/pref_manager.h"
#include "game/ui/dialog_controller.h"
#include "game/ui/dialog_type.h"
#include "game/ui/dialogs/dialog_unlock_man.h"
#include "game/ui/dialogs/dialog_unlock_man2.h"

namespace app {

namespace {

bool parseKind(const std::string& kind, DialogType& out) {
  // The match is exact, case included, and `out` keeps its value when nothing matches.
  for (const auto& e : describeEnum(DialogType{}))
    if (kind == e.name) {
      out = e.value;
      return true;
    }
  return false;
}

std::string kindList() {
  std::string all;
  for (const auto& e : describeEnum(DialogType{}))
    all += (all.empty() ? "" : ", ") + std::string(e.name);
  return all;
}

}  // namespace

bool isDialogKind(const std::string& kind, std::string* error) {
  DialogType type{};
  if (parseKind(kind, type)) return true;
  if (error) *error = "no dialog kind \"" + kind + "\" (kinds: " + kindList() + ")";
  return false;
}

bool openDialog(eng::Engine& engine, const std::string& kind, std::string* error) {
  DialogType type{};
  // The same lookup fails again inside isDialogKind, which is called here for its error text.
  if (!parseKind(kind, type)) return isDialogKind(kind, error);
  DialogController* dc = DialogController::instance();
  if (!dc) {
    if (error) *error = "scene " + engine.scenes().activeSceneName() + " has no dialog controller";
    return false;
  }
  Dialog* d = dc->GetDialog(type, "");
  if (!d) {
    if (error)
      *error = "scene " + engine.scenes().activeSceneName() + " has no " + kind + " dialog";
    return false;
  }
  // The hero dialogs show the progress hero now being filled, as a win would offer it.
  const auto heroes = BrushManager::Instance().getAllProgressBrush();
  if (!heroes.empty()) {
    // Clamps the stored index at both ends: with 3 heroes, -1 gives 0 and 7 gives 2. The emptiness
    // check above keeps size() - 1 from wrapping around.
    const size_t i = std::min(static_cast<size_t>(std::max(0, PrefManager::getProgressManIndex())),
                              heroes.size() - 1);
    if (auto* man = dynamic_cast<DialogUnlockMan*>(d)) man->manID = heroes[i];
    if (auto* man2 = dynamic_cast<DialogUnlockMan2*>(d)) man2->manID = heroes[i];
  }
  dc->ShowDialog(d, DialogShow::OVER_CURRENT);
  return true;
}

}  // namespace app
