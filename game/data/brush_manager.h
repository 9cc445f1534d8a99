#pragma once
// The hero-skin ("brush") catalogue: the ordinary brush ids and the progress brush ids, in
// catalogue order, read from "ManOrder/ManOrder" and "ManOrder/ManOrderProgress" (one id
// per line) the first time the class is used. Which brushes the player owns lives in the
// player data store.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BrushManager {
 public:
  // The VIP brush: in the ordinary list, never sold for coins.
  static constexpr const char* vipMan = "9";
  // How far one win fills the current progress brush.
  static constexpr float progressManAddValue = 0.1f;

  static constexpr const char* kOrderResource = "ManOrder/ManOrder";
  static constexpr const char* kProgressOrderResource = "ManOrder/ManOrderProgress";

  // Created, and init() run, on first use; it lives for the run. Needs the running engine.
  static BrushManager& Instance();
  // Drops the instance so the next use reads the catalogues again (tests).
  static void resetForTests();

  // Reads both catalogues from the running engine's resources. A missing catalogue is a
  // content error: reported, and its list stays empty.
  void init();

  std::vector<std::string> getAllBrush() const { return brushes; }
  std::vector<std::string> getAllProgressBrush() const { return progressBrushed; }

  // Whether an ordinary brush other than the VIP one is still locked. It compares counts,
  // not ids: the owned list without its first "9" against the catalogue minus one.
  bool hasLockedNormalBrush() const;
  bool isVipUnlocked() const;
  void unlockVipMan();

  // The ids of a catalogue text, in order.
  static std::vector<std::string> parseCatalogue(std::string_view text);

  std::vector<std::string> brushes;
  std::vector<std::string> progressBrushed;

 private:
  BrushManager() = default;
};
