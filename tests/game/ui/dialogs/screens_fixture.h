#pragma once
// A code-built level whose dialog controller holds the shipped dialog prefabs as its
// templates, so tests drive the layouts the game ships.
#include <string>

#include "engine/assets/instantiate.h"
#include "engine/core/transform.h"
#include "tests/game/level_play/level_fixture.h"

namespace game::test {

class ScreensTest : public LevelTest {
 protected:
  // Call this before entering the scene: the builder is only stored here and runs when the scene
  // is built.
  void addScreensLevel(const std::string& name) {
    scenes->builders[name] = [this](eng::Engine& e) {
      buildLevel(e, LevelOptions());
      useShippedTemplates(e);
    };
  }

  void useShippedTemplates(eng::Engine& e) {
    DialogController* dc = builtDialogs;
    ASSERT_TRUE(dc);
    // Under an inactive holder the templates stay asleep, as the level UI's do.
    eng::GameObject* holder = e.createObject("Templates", &dc->gameObject());
    holder->setActive(false);
    const std::pair<DialogType, const char*> shipped[] = {
        {DialogType::Win, "Dialog/DialogWin"},
        {DialogType::Fail, "Dialog/DialogFail"},
        {DialogType::Unlock, "Dialog/DialogUnlock"},
        {DialogType::Bonus, "Dialog/DialogBonus"},
        {DialogType::setting, "Dialog/DialogSetting"},
        {DialogType::Skin, "Dialog/DialogPens"},
        {DialogType::shop, "Dialog/DialogShop"},
        {DialogType::promotion, "Dialog/DialogPromotion"},
        {DialogType::UpgradeClient, "Dialog/DialogUpgradeClient"},
        {DialogType::notificationTip, "Dialog/DialogNotificationTip"},
        {DialogType::DebugWindow, "Dialog/DialogDebug"},
        {DialogType::unlockMan, "Dialog/DialogUnlockMan"},
        {DialogType::unlockMan2, "Dialog/DialogUnlockMan2"},
    };
    for (const auto& [type, path] : shipped) {
      eng::GameObject* t = eng::instantiatePrefab(e, path, holder);
      ASSERT_TRUE(t) << path;
      dc->baseDialogs[static_cast<size_t>(type)].reset(t->getComponent<Dialog>());
    }
  }

  template <class D>
  D* open(DialogType type) {
    dialogs()->ShowDialog(type, DialogShow::OVER_CURRENT, "");
    // Null when the top dialog is not a D, so callers assert the result before using it.
    return dynamic_cast<D*>(top());
  }

  eng::GameObject* child(Dialog* d, const std::string& path) {
    eng::Transform* t = d ? d->transform().find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
  }

  void reward(const std::string& placement) {
    AdsManager::Instance()->onRewardVideoComplete.raise(placement);
  }
};

}  // namespace game::test
