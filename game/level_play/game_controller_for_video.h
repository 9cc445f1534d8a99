#pragma once
// The sandbox scene made for recording play: the tool hand with every tool button, touches
// straight to the tool. No level number, analytics, ads or dialogs; nothing is stored.
//
// Scene "ForVideo" (UI prefab "Video/VideoUI"). Its buttons pass asset-name suffixes
// ("Move", "Scale", "Ice", "Draw") to changeHand.
#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "game/level_play/base_controller.h"
#include "game/level_play/hand_btn_status.h"

class Hand;
namespace eng {
class Engine;
}

class GameControllerForVideo : public BaseController {
 public:
  static void describe(eng::Fields<GameControllerForVideo>& f);

  void start() override;

  // Loads "Hand/Hand" + handStr as it is; a name with no asset keeps the current tool.
  void changeHand(std::string handStr);
  void onPointerDown();
  void onDrag();
  void onPointerUp();
  void onReplay();

  // The headless result line of the video scenes: the first outcome of a run stands.
  static void reportOutcome(eng::Engine& engine, const char* outcome);
  // Loads a scene through the cover, or directly where the scene has none.
  static void loadThroughCover(eng::Engine& engine, const std::string& scene);
  // The tool object made from a resource path, as its Hand, or null (logged).
  static Hand* makeTool(eng::Engine& engine, const std::string& path);

  std::vector<eng::Ref<HandBtnStatus>> handBtn;
  eng::Ref<Hand> hand;
};
