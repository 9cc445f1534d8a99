/*
 * Pairs the entries of both tabs with brush ids and runs the paid random draw. A draw checks the
 * rules, takes the coins, blocks input, plays the raffle and blink routines and ends in
 * unlockItem, which stores the prize and releases the block. The drawing flag spans that whole
 * path and keeps a second draw out. The draw button is recomputed from coins, ownership and that
 * flag at set-up, after a draw and on the coin and unlock messages. Ownership is checked against
 * unlockedBrushes, a copy of the stored list that onBrushUnlocked reloads.
 */
#include "game/ui/dialogs/dialog_pens.h"

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/data/brush_manager.h"
#include "game/data/coin_manager.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/ui/dialogs/brush_ui_item.h"
#include "game/ui/dialogs/brush_ui_video_item.h"
#include "game/ui/message_manager.h"

namespace {

bool contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

void DialogPens::describe(eng::Fields<DialogPens>& f) {
  f.base<Dialog>();
  f.field("randomGetBtn", &DialogPens::randomGetBtn);
  f.field("unlockItemBg", &DialogPens::unlockItemBg);
  f.field("lockItemBg", &DialogPens::lockItemBg);
  f.field("lockItemBg2", &DialogPens::lockItemBg2);
  f.field("group", &DialogPens::group);
  f.field("group2", &DialogPens::group2);
  f.field("unlockEffect", &DialogPens::unlockEffect);
  f.field("raycastBlock", &DialogPens::raycastBlock);
  f.field("tab1Content", &DialogPens::tab1Content);
  f.field("tab2Content", &DialogPens::tab2Content);
  f.field("tab1", &DialogPens::tab1);
  f.field("tab2", &DialogPens::tab2);
  f.field("tabSelectedImg", &DialogPens::tabSelectedImg);
  f.field("tabUnselectedImg", &DialogPens::tabUnselectedImg);
  f.field("tab1Txt", &DialogPens::tab1Txt);
  f.field("tab2Txt", &DialogPens::tab2Txt);
  f.field("tabSelectedColor", &DialogPens::tabSelectedColor);
  f.field("tabUnselectedColor", &DialogPens::tabUnselectedColor);
  f.method("getRandomBrush", &DialogPens::getRandomBrush);
  f.method("selectTab1", &DialogPens::selectTab1);
  f.method("selectTab2", &DialogPens::selectTab2);
}

void DialogPens::awake() {
  Dialog::awake();
  if (AdsManager* ads = AdsManager::Instance())
    ads->onRewardVideoComplete.add(this, &DialogPens::onVideoReward);
  // Both messages end in updateBtnStatus, so the draw button follows coins and unlocks that come
  // from elsewhere. Each subscription here needs its matching removal in onDestroy.
  auto& bus = MessageManager::instance();
  bus.Subscribe(MessageManager::Event::BRUSH_UNLOCKED, this, &DialogPens::onBrushUnlocked);
  bus.Subscribe(MessageManager::Event::COIN_UPDATE, this, &DialogPens::updateBtnStatus);
}

void DialogPens::onDestroy() {
  if (AdsManager* ads = AdsManager::existing())
    ads->onRewardVideoComplete.remove(this, &DialogPens::onVideoReward);
  auto& bus = MessageManager::instance();
  bus.Unsubscribe(MessageManager::Event::BRUSH_UNLOCKED, this, &DialogPens::onBrushUnlocked);
  bus.Unsubscribe(MessageManager::Event::COIN_UPDATE, this, &DialogPens::updateBtnStatus);
}

void DialogPens::start() {
  Dialog::start();
  init();
}

// Collects the entries afresh on each call, in child order. Only direct children of the group
// count, and those without a BrushUiItem are skipped; a missing group gives an empty list.
std::vector<BrushUiItem*> DialogPens::items() const {
  std::vector<BrushUiItem*> out;
  if (eng::GameObject* g = group.get())
    for (eng::Transform* c : g->transform().children())
      if (auto* item = c->gameObject().getComponent<BrushUiItem>()) out.push_back(item);
  return out;
}

void DialogPens::init() {
  if (inited_) return;
  // Set before the work, so a call that arrives during set-up returns at once instead of starting
  // it again.
  inited_ = true;
  unlockedBrushes = PrefManager::getUnlockedBrush();
  allBrushes = BrushManager::Instance().getAllBrush();
  std::vector<BrushUiItem*> entries = items();
  if (entries.size() > allBrushes.size())
    eng::logError("kvt DialogPens: {} entries for {} brushes; the extra ones stay empty",
                  entries.size(), allBrushes.size());
  // Entry and brush are matched by position, up to the shorter list. With 12 entries and 10
  // brushes the last two keep an empty ID, which the draw later leaves out.
  for (size_t i = 0; i < entries.size() && i < allBrushes.size(); ++i) {
    BrushUiItem* item = entries[i];
    item->dialog.reset(this);
    item->ID = allBrushes[i];
    if (isBrushUnlocked(item->ID)) {
      item->onUnlocked();
    } else if (auto* img = item->getComponent<eng::Image>()) {
      img->setSprite(lockItemBg.value);
    }
  }
  updateBtnStatus();
  initProgressBrush();
  selectTab(true);
}

// The turn index splits the list: with turn 2, entries 0 and 1 are owned or offer a video, and
// those from 2 on are locked. Only the status field is set here; no picture is touched.
void DialogPens::initProgressBrush() {
  const std::vector<std::string> owned = PrefManager::getUnlockedProgressBrush();
  const int turn = PrefManager::getProgressManIndex();
  const std::vector<std::string> list = BrushManager::Instance().getAllProgressBrush();
  eng::GameObject* g = group2.get();
  if (!g) return;
  size_t i = 0;
  for (eng::Transform* c : g->transform().children()) {
    auto* item = c->gameObject().getComponent<BrushUiVideoItem>();
    // A child without the component does not advance i, so decorations among the entries cannot
    // shift the pairing with the list.
    if (!item) continue;
    if (i >= list.size()) break;
    item->dialog.reset(this);
    item->ID = list[i];
    // The turn is tested before ownership, so an entry whose turn has not passed is locked even if
    // its id is in the owned list.
    if (static_cast<int>(i) >= turn) {
      item->status = BrushUiVideoItem::STATUS_LOCK;
    } else {
      item->status = contains(owned, list[i]) ? BrushUiVideoItem::STATUS_GETED
                                              : BrushUiVideoItem::STATUS_VIDEO;
    }
    ++i;
  }
}

bool DialogPens::isBrushUnlocked(const std::string& brushID) const {
  return contains(unlockedBrushes, brushID);
}

// Tells whether a draw could win anything. Its test must stay the same as the candidate filter in
// getRandomBrush: that match guarantees at least one candidate once the guard there has passed.
bool DialogPens::isCurrentPageHasLockItem() const {
  for (BrushUiItem* item : items())
    if (!item->ID.empty() && item->ID != BrushManager::vipMan && !isBrushUnlocked(item->ID))
      return true;
  return false;
}

void DialogPens::updateBtnStatus() {
  if (eng::Button* b = randomGetBtn.get())
    b->setInteractable(!drawing && PrefManager::getcoin() >= UNLOCK_COIN &&
                       isCurrentPageHasLockItem());
}

void DialogPens::getRandomBrush() {
  // The button is off while a draw runs or nothing can be drawn; a call from elsewhere is
  // held to the same rule, so coins are never spent on nothing.
  if (drawing || PrefManager::getcoin() < UNLOCK_COIN || !isCurrentPageHasLockItem()) return;
  // Candidates are gathered before anything is spent, and ownership is tested against the cached
  // list.
  std::vector<BrushUiItem*> candidates;
  for (BrushUiItem* item : items())
    if (!item->ID.empty() && item->ID != BrushManager::vipMan && !isBrushUnlocked(item->ID))
      candidates.push_back(item);
  // Raised before the coins are written, so an updateBtnStatus call during the spend already finds
  // the draw running and keeps the button off.
  drawing = true;
  PrefManager::setcoin(PrefManager::getcoin() - UNLOCK_COIN);
  if (eng::GameObject* block = raycastBlock.get()) block->setActive(true);
  // With one candidate there is nothing to raffle, so the blink starts directly. Both paths finish
  // in unlockItem.
  if (candidates.size() == 1) {
    startRoutine("draw", showUnlockEffect(candidates.front()));
  } else {
    startRoutine("draw", showRandomAnim(candidates));
  }
}

// The list is taken by value because the routine goes on after getRandomBrush has returned and its
// local vector is gone. The entry lit by the fifth pick is the prize.
eng::Routine DialogPens::showRandomAnim(std::vector<BrushUiItem*> candidates) {
  int times = 5;
  std::vector<BrushUiItem*> pool = candidates;
  BrushUiItem* last = nullptr;
  for (;;) {
    // Picks are removed from the pool, so no entry repeats until all have had a turn. With three
    // candidates the pool is refilled before the fourth pick; with five or more it is never
    // refilled.
    if (pool.empty()) pool = candidates;
    if (last)
      if (eng::GameObject* r = last->raffle.get()) r->setActive(false);
    const int index = eng::Random::intExclusive(0, static_cast<int>(pool.size()));
    last = pool[static_cast<size_t>(index)];
    pool.erase(pool.begin() + index);
    if (eng::GameObject* r = last->raffle.get()) r->setActive(true);
    // Leaving before the wait means five picks have four pauses, 0.8 s in all, and the last
    // highlight passes straight into the blink.
    if (--times <= 0) break;
    co_await eng::waitSeconds(0.2);
  }
  co_await showUnlockEffect(last);
}

eng::Routine DialogPens::showUnlockEffect(BrushUiItem* entry) {
  // Entry and image are held through refs and fetched again after the waits, since either may be
  // destroyed while the routine sleeps.
  eng::Ref<BrushUiItem> ref(entry);
  eng::GameObject* raffle = entry->raffle.get();
  eng::Image* img = raffle ? raffle->getComponent<eng::Image>() : nullptr;
  eng::Ref<eng::Image> imgRef(img);
  if (raffle) raffle->setActive(true);
  // Three blinks of 0.1 s hidden and 0.2 s shown take 0.9 s, ending with the image visible.
  for (int i = 0; i < 3; ++i) {
    if (eng::Image* im = imgRef.get()) im->setAlpha(0);
    co_await eng::waitSeconds(0.1);
    if (eng::Image* im = imgRef.get()) im->setAlpha(1);
    co_await eng::waitSeconds(0.2);
  }
  BrushUiItem* item = ref.get();
  if (!item) co_return;
  if (eng::GameObject* r = item->raffle.get()) r->setActive(false);
  if (unlockEffect) {
    eng::Transform* parent = item->transform().parent();
    eng::Transform* grand = parent ? parent->parent() : nullptr;
    // The effect is placed at the entry's position but parented beside the group, not inside it,
    // so it does not join the children that items() walks.
    eng::instantiate(engine(), unlockEffect, item->transform().position(), eng::Quat(),
                     grand ? &grand->gameObject() : nullptr);
  }
  unlockItem(item);
}

void DialogPens::unlockItem(BrushUiItem* item) {
  PrefManager::unlockBrush(item->ID);
  PrefManager::setCurrentBrush(item->ID);
  item->onUnlocked();
  if (eng::GameObject* block = raycastBlock.get()) block->setActive(false);
  // The flag must be cleared before updateBtnStatus, which keeps the button off while it is set.
  drawing = false;
  updateBtnStatus();
}

void DialogPens::onBrushUnlocked() {
  unlockedBrushes = PrefManager::getUnlockedBrush();
  updateBtnStatus();
}

void DialogPens::onVideoReward(std::string videoFrom) {
  if (videoFrom != kVideoFrom) return;
  // Without a CoinManager the reward is added to the stored balance directly, so it is not lost.
  // From 250 coins the reward gives 550, enough for one draw.
  if (CoinManager* cm = CoinManager::Instance()) {
    cm->addCoin(VIDEO_COIN_ADD);
  } else {
    PrefManager::setcoin(PrefManager::getcoin() + VIDEO_COIN_ADD);
  }
}

// Sets both tabs in full on each call, contents, pictures and text colours, so it does not matter
// which tab was open before.
void DialogPens::selectTab(bool selectTab1) {
  if (eng::GameObject* c = tab1Content.get()) c->setActive(selectTab1);
  if (eng::GameObject* c = tab2Content.get()) c->setActive(!selectTab1);
  if (eng::Image* t = tab1.get())
    t->setSprite(selectTab1 ? tabSelectedImg.value : tabUnselectedImg.value);
  if (eng::Image* t = tab2.get())
    t->setSprite(selectTab1 ? tabUnselectedImg.value : tabSelectedImg.value);
  if (eng::Text* t = tab1Txt.get()) t->setColor(selectTab1 ? tabSelectedColor : tabUnselectedColor);
  if (eng::Text* t = tab2Txt.get()) t->setColor(selectTab1 ? tabUnselectedColor : tabSelectedColor);
}
