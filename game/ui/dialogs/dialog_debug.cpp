/*
 * Two independent tools share this window. A typed number is parsed strictly, stored as the
 * current level and then loaded, while the toggles flip objects that start looked up by position
 * in "handGroup". Each label is derived from the object's own active flag, so no separate on or
 * off state is kept.
 */
#include "game/ui/dialogs/dialog_debug.h"

#include <charconv>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "game/level_play/level_manager.h"

namespace {

// The label names what the next click will do: an active object reads kHide, an inactive one
// kShow. A null object also reads kShow.
void showStatus(eng::GameObject* obj, eng::Ref<eng::Text>& status) {
  if (eng::Text* t = status.get())
    t->setText(obj && obj->activeSelf() ? DialogDebug::kHide : DialogDebug::kShow);
}

}  // namespace

void DialogDebug::describe(eng::Fields<DialogDebug>& f) {
  f.base<Dialog>();
  f.field("inputField", &DialogDebug::inputField);
  f.field("moveStatus", &DialogDebug::moveStatus);
  f.field("scaleStatus", &DialogDebug::scaleStatus);
  f.field("iceStatus", &DialogDebug::iceStatus);
  f.method("goToLevel", &DialogDebug::goToLevel);
  f.method("clickMove", &DialogDebug::clickMove);
  f.method("clickScale", &DialogDebug::clickScale);
  f.method("clickIce", &DialogDebug::clickIce);
}

void DialogDebug::start() {
  Dialog::start();
  eng::GameObject* group = engine().find("handGroup", true);
  if (!group || group->transform().childCount() < 3) {
    eng::logError("kvt DialogDebug: the level screen has no handGroup with three tool buttons");
  } else {
    // Children are taken by position, so reordering the group would make the labels steer the
    // wrong buttons. With fewer than three, all refs stay empty and toggle does nothing.
    moveObj.reset(&group->transform().child(0)->gameObject());
    scaleObj.reset(&group->transform().child(1)->gameObject());
    iceObj.reset(&group->transform().child(2)->gameObject());
  }
  showStatus(moveObj.get(), moveStatus);
  showStatus(scaleObj.get(), scaleStatus);
  showStatus(iceObj.get(), iceStatus);
}

std::optional<int> DialogDebug::parseLevelNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars accepts no leading plus, so one is dropped here: " +12 " becomes "12" and gives 12.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // "12a" fails because parsing stops before the end, "0" and "-3" fail on n < 1, and a number too
  // large for int fails through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 1)
    return std::nullopt;
  return n;
}

void DialogDebug::goToLevel() {
  eng::InputField* input = inputField.get();
  if (!input) return;
  std::optional<int> n = parseLevelNumber(input->text());
  if (!n) {
    eng::logError("kvt DialogDebug: \"{}\" is no level number (1 or more)", input->text());
    return;
  }
  // The stored level is zero-based, so typing 1 stores 0.
  PrefManager::setCurrentLevel(*n - 1);
  LevelManager::Instance().goToCurrentLevel(false);
}

void DialogDebug::toggle(eng::Ref<eng::GameObject>& obj, eng::Ref<eng::Text>& status) {
  eng::GameObject* o = obj.get();
  if (!o) return;
  o->setActive(!o->activeSelf());
  showStatus(o, status);
}

void DialogDebug::clickMove() {
  toggle(moveObj, moveStatus);
}

void DialogDebug::clickScale() {
  toggle(scaleObj, scaleStatus);
}

void DialogDebug::clickIce() {
  toggle(iceObj, iceStatus);
}
