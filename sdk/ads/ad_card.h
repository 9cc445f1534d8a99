#pragma once
// The network's full-screen card: a house ad with a countdown in unscaled time, over
// everything, taking every touch. An interstitial's close button appears when the countdown
// ends; a rewarded card can be closed at once (no reward; the back key) and completes by
// itself. Its skip button shows a moment later: it sits where the game's own skip button is,
// and the second tap of a double tap on that would otherwise throw the video away.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "sdk/ads/ad_network.h"

namespace eng {
class Text;
class Button;
}  // namespace eng

namespace eng {
class Sprite;
}

namespace sdk {

// A house-ad picture, or null where the engine loads no pictures (the caller draws a plain
// colour instead).
std::shared_ptr<eng::Sprite> houseArt(eng::Engine& engine, const char* path);

class AdCard : public eng::Component {
 public:
  AdCard() = default;
  // How long a rewarded card's skip button stays away, in unscaled seconds.
  static constexpr double kSkipDelay = 0.4;

  // Builds the card under `parent` (a pixel-unit overlay canvas).
  static AdCard* create(eng::Engine& engine, eng::GameObject* parent, AdNetwork* network,
                        AdFormat format, std::string unitId, double countdown);

  void update() override;
  // Closes as the player's close button does.
  void close();
  void click();

  AdFormat format() const { return format_; }
  double remaining() const { return remaining_; }
  bool closable() const;
  // The close (or skip) button is on screen and takes presses.
  bool closeButtonShown() const;
  eng::Button* closeButton() const { return closeButton_.get(); }
  const std::string& countdownText() const;

 private:
  void end(bool completed);
  void refreshText();

  AdNetwork* network_ = nullptr;
  AdFormat format_ = AdFormat::Interstitial;
  std::string unitId_;
  double remaining_ = 0;
  double shownFor_ = 0;  // unscaled seconds
  bool ended_ = false;
  eng::Ref<eng::Text> countdown_;
  eng::Ref<eng::Button> closeButton_;
};

}  // namespace sdk
