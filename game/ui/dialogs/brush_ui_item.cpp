/*
 * Shows one brush entry and lets the player wear it. The selection marker follows the stored
 * current brush and is refreshed on BRUSH_CHANGE, while ownership is asked of the screen at each
 * click. The entry therefore relies on its ID and dialog being set before it is used.
 */
#include "game/ui/dialogs/brush_ui_item.h"

#include "engine/core/game_object.h"
#include "game/data/brush_manager.h"
#include "game/data/pref_manager.h"
#include "game/ui/dialogs/dialog_unlock_man.h"
#include "game/ui/message_manager.h"

void BrushUiItem::describe(eng::Fields<BrushUiItem>& f) {
  f.field("select", &BrushUiItem::select);
  f.field("bg", &BrushUiItem::bg);
  f.field("brushShortcut", &BrushUiItem::brushShortcut);
  f.field("raffle", &BrushUiItem::raffle);
  f.method("onClick", &BrushUiItem::onClick);
}

void BrushUiItem::awake() {
  MessageManager::instance().Subscribe(MessageManager::Event::BRUSH_CHANGE, this,
                                       &BrushUiItem::onBrushChanged);
}

void BrushUiItem::onDestroy() {
  MessageManager::instance().Unsubscribe(MessageManager::Event::BRUSH_CHANGE, this,
                                         &BrushUiItem::onBrushChanged);
  if (eng::Button* b = btn_.get()) b->onClick.remove(this, &BrushUiItem::onClick);
}

void BrushUiItem::start() {
  // The screen's set-up gives this entry its id; it must come first whatever the engine's
  // order of first frames.
  if (!dialog)
    if (auto* d = getComponentInParent<DialogPens>()) d->init();
  // The message reports changes only, so the marker needs this first refresh once the ID is known.
  onBrushChanged();
  btn_.reset(getComponent<eng::Button>());
  if (eng::Button* b = btn_.get()) b->onClick.add(this, &BrushUiItem::onClick);
}

void BrushUiItem::onBrushChanged() {
  // The empty test keeps an entry without an ID unmarked even when the stored brush is empty too.
  if (eng::GameObject* s = select.get())
    s->setActive(!ID.empty() && PrefManager::getCurrentBrush() == ID);
}

void BrushUiItem::onClick() {
  DialogPens* d = dialog.get();
  if (d && d->isBrushUnlocked(ID)) PrefManager::setCurrentBrush(ID);
}

// Switches the entry to its unlocked look. The background sprite belongs to the screen, so without
// one it stays as it is, while the portrait still appears. Only the vipMan entry has its "lock"
// child looked up and hidden.
void BrushUiItem::onUnlocked() {
  DialogPens* d = dialog.get();
  if (eng::Image* b = bg.get())
    if (d) b->setSprite(d->unlockItemBg.value);
  if (eng::Image* s = brushShortcut.get()) {
    s->gameObject().setActive(true);
    showManPortrait(s, ID);
  }
  if (ID == BrushManager::vipMan)
    if (eng::Transform* lock = transform().find("lock")) lock->gameObject().setActive(false);
}
