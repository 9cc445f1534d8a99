#include "sdk/ads/ad_card.h"

#include <cmath>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace sdk {

namespace {

// Anchors are fractions of the parent: {0.08, 0.2} to {0.92, 0.8} covers the middle 84% by 60%.
// The default zero offsets add no margin.
eng::GameObject* element(eng::Engine& engine, const char* name, eng::GameObject* parent,
                         eng::Vec2 anchorMin, eng::Vec2 anchorMax, eng::Vec2 offsetMin = {},
                         eng::Vec2 offsetMax = {}) {
  eng::GameObject* go = engine.createObject(name, parent);
  auto& rt = eng::RectTransform::ensure(*go);
  rt.setAnchors(anchorMin, anchorMax);
  rt.setOffsetMin(offsetMin);
  rt.setOffsetMax(offsetMax);
  return go;
}

eng::Text* label(eng::GameObject* go, std::string text, int size, eng::Color color) {
  auto* t = go->addComponent<eng::Text>();
  t->setText(std::move(text));
  t->setFontSize(size);
  t->setAlignment(eng::TextAnchor::MiddleCenter);
  t->setColor(color);
  // Labels lie over buttons, and as a raycast target this one would take the press meant for the
  // button.
  t->setRaycastTarget(false);
  return t;
}

}  // namespace

std::shared_ptr<eng::Sprite> houseArt(eng::Engine& engine, const char* path) {
  if (!engine.resources().hasLoader(typeid(eng::Sprite))) return nullptr;
  return engine.resources().load<eng::Sprite>(path);
}

AdCard* AdCard::create(eng::Engine& engine, eng::GameObject* parent, AdNetwork* network,
                       AdFormat format, std::string unitId, double countdown) {
  engine.beginBuild();
  // The blocker: the whole screen, so nothing behind the card can be pressed.
  eng::GameObject* root = element(engine, "AdCard", parent, {0, 0}, {1, 1});
  auto* shade = root->addComponent<eng::Image>();
  shade->setColor({0.02f, 0.02f, 0.05f, 0.94f});
  auto* card = root->addComponent<AdCard>();
  card->network_ = network;
  card->format_ = format;
  card->unitId_ = std::move(unitId);
  card->remaining_ = countdown > 0 ? countdown : 0;

  // The house ad: the game's own skins, drawn by picgen.
  eng::GameObject* art = element(engine, "Art", root, {0.08f, 0.2f}, {0.92f, 0.8f});
  auto* artImage = art->addComponent<eng::Image>();
  if (auto sprite = houseArt(engine, "Ads/house_ad"))
    artImage->setSprite(std::move(sprite));
  else
    artImage->setColor({0.98f, 0.78f, 0.25f, 1});
  artImage->setPreserveAspect(true);
  auto* artButton = art->addComponent<eng::Button>();
  artButton->onClick.add(card, [card] { card->click(); });

  eng::GameObject* tag = element(engine, "Tag", root, {0.04f, 0.93f}, {0.2f, 0.98f});
  tag->addComponent<eng::Image>()->setColor({1, 1, 1, 0.22f});
  label(element(engine, "Label", tag, {0, 0}, {1, 1}), "广告", 40, {1, 1, 1, 0.9f});

  eng::GameObject* count = element(engine, "Countdown", root, {0.24f, 0.93f}, {0.72f, 0.98f});
  count->addComponent<eng::Image>()->setColor({0, 0, 0, 0.35f});
  card->countdown_.reset(
      label(element(engine, "Label", count, {0, 0}, {1, 1}), "", 44, {1, 1, 1, 1}));

  eng::GameObject* close = element(engine, "Close", root, {0.76f, 0.925f}, {0.96f, 0.985f});
  auto* closeBg = close->addComponent<eng::Image>();
  closeBg->setColor({1, 1, 1, 0.22f});
  auto* closeButton = close->addComponent<eng::Button>();
  closeButton->onClick.add(card, [card] { card->close(); });
  eng::GameObject* closeText = element(engine, "Label", close, {0, 0}, {1, 1});
  label(closeText, format == AdFormat::RewardedVideo ? "跳过" : "关闭", 44, {1, 1, 1, 1});
  card->closeButton_.reset(closeButton);
  engine.endBuild();

  close->setActive(card->closeButtonShown());
  card->refreshText();
  return card;
}

bool AdCard::closable() const {
  return format_ == AdFormat::RewardedVideo || remaining_ <= 0;
}

bool AdCard::closeButtonShown() const {
  return closable() && (format_ != AdFormat::RewardedVideo || shownFor_ >= kSkipDelay);
}

const std::string& AdCard::countdownText() const {
  // The function returns a reference, so the fallback string has to outlive the call.
  static const std::string empty;
  return countdown_ ? countdown_->text() : empty;
}

void AdCard::refreshText() {
  auto* t = countdown_.get();
  if (!t) return;
  // Rounded up, so 4.2 s left reads as 5, and 0 is reached only when the time is over.
  const int secs = static_cast<int>(std::ceil(remaining_));
  if (format_ == AdFormat::RewardedVideo)
    t->setText(std::to_string(secs) + "秒后获得奖励");
  else
    t->setText(secs > 0 ? std::to_string(secs) + "秒后可关闭" : std::string());
}

void AdCard::update() {
  if (ended_) return;
  shownFor_ += engine().time().unscaledDeltaTime();
  remaining_ -= engine().time().unscaledDeltaTime();
  if (remaining_ < 0) remaining_ = 0;
  if (format_ == AdFormat::RewardedVideo && remaining_ <= 0) {
    end(true);
    return;
  }
  if (auto* b = closeButton_.get()) b->gameObject().setActive(closeButtonShown());
  refreshText();
}

void AdCard::close() {
  // The back key comes through here as well, so an interstitial that is still counting down
  // ignores it.
  if (ended_ || !closable()) return;
  end(false);
}

void AdCard::click() {
  // A click is only reported; the card stays open and the countdown goes on.
  if (!ended_ && network_) network_->cardClicked(format_, unitId_);
}

void AdCard::end(bool completed) {
  // Set first, so that a later update(), close() or click() cannot report this card again.
  ended_ = true;
  if (network_) network_->cardEnded(format_, unitId_, completed);
  gameObject().destroy();
}

}  // namespace sdk
