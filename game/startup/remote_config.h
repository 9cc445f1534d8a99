#pragma once
// The switches and lists the publisher can change without a new build: ad pacing, the level
// order, the compliance gate's holidays and cities, a few feature switches. Read by field
// name from a JSON object: an absent key keeps its default, a key of the wrong type keeps its
// default and is logged, unknown keys are ignored. Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

class RemoteConfig {
 public:
  // Switches are integers, 0 meaning off.
  int is_interstitial_open = 0;
  int is_rewardvideo_open = 1;
  int interstitial_level_interval = 2;
  int interstitial_level_show = 3;
  float interstitial_time_interval = 15;  // seconds
  int is_banner_open = 0;
  int banner_show_level = 3;
  int is_native_open = 1;
  int is_promotion_skill = 0;
  int ads_show_event_count = 3;
  int ads_show_event2_count = 5;
  int zhuce_level_count = 2;
  std::vector<int> levelOrder;       // empty: the default order
  std::vector<int> bonusOrder;       // empty: the default bonus order
  std::vector<std::string> fangjia;  // holiday dates, "yyyyMMdd"
  std::vector<std::string> shimingCity = {"110000"};
  int isForceShiming = 1;
  std::string ipAddress;

  static constexpr auto jsonFields() {
    using R = RemoteConfig;
    return std::tuple{std::pair{"is_interstitial_open", &R::is_interstitial_open},
                      std::pair{"is_rewardvideo_open", &R::is_rewardvideo_open},
                      std::pair{"interstitial_level_interval", &R::interstitial_level_interval},
                      std::pair{"interstitial_level_show", &R::interstitial_level_show},
                      std::pair{"interstitial_time_interval", &R::interstitial_time_interval},
                      std::pair{"is_banner_open", &R::is_banner_open},
                      std::pair{"banner_show_level", &R::banner_show_level},
                      std::pair{"is_native_open", &R::is_native_open},
                      std::pair{"is_promotion_skill", &R::is_promotion_skill},
                      std::pair{"ads_show_event_count", &R::ads_show_event_count},
                      std::pair{"ads_show_event2_count", &R::ads_show_event2_count},
                      std::pair{"zhuce_level_count", &R::zhuce_level_count},
                      std::pair{"levelOrder", &R::levelOrder},
                      std::pair{"bonusOrder", &R::bonusOrder},
                      std::pair{"fangjia", &R::fangjia},
                      std::pair{"shimingCity", &R::shimingCity},
                      std::pair{"isForceShiming", &R::isForceShiming},
                      std::pair{"ipAddress", &R::ipAddress}};
  }

  // The held record; on first use the cached file's, or the defaults (init()).
  static RemoteConfig& Instance();
  // Replaces the held record (a download that parsed).
  static void setInstance(RemoteConfig config);
  // Holds the cached record when the cache file parses, else the defaults.
  static void init();
  // Forgets the held record, so the next use reads the cache again (tests).
  static void resetForTests();

  // A record from a JSON text; none when the text is not a JSON object. Fields of the wrong
  // type are logged, naming `source` and the field, and keep their defaults.
  static std::optional<RemoteConfig> parse(std::string_view text, std::string_view source);

  // levelOrder when it has entries; otherwise the default order, which is stored in the
  // record first. Never empty.
  std::vector<int> getLevelOrder();
  std::vector<int> getBonusOrder();

  static const std::vector<int>& defaultLevelOrder();
  static const std::vector<int>& defaultBonusOrder();
};
