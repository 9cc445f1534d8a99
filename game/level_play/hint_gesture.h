#pragma once
// The replay hint: a ghost hand that shows, over and over, the first gesture of the level's
// recorded solution (a tap, a held press, or a drag along a dotted path) until the player's
// first touch hides the object. It draws only: no collider and no touch target, so showing it
// changes nothing of the play. tools/levelcheck writes its fields from the solution.
#include <span>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/sprite_renderer.h"
#include "game/level_play/hand_manager.h"

class HintGesture : public eng::Component {
 public:
  enum class Gesture { Tap, Hold, Drag };

  HintGesture() { setHooks(kUpdate); }
  static void describe(eng::Fields<HintGesture>& f);

  Gesture gesture = Gesture::Tap;
  // Where the finger goes on the play plane z = 0: one point for a tap or a hold, the path
  // of a drag (at least two).
  std::vector<eng::Vec3> points;
  // The tool the gesture is made with; any other than the move tool shows its icon by the hand.
  HandManager::HandType tool = HandManager::HandType::MOVE;
  // The hint is drawn on this plane, in front of every body, each point placed on the line of
  // sight to the point it shows.
  float drawDepth = -1.6f;
  float period = 1.8f;  // seconds of one loop, in real time
  // For a level whose idea is timing: the press comes this many seconds (game time) after the
  // level starts; the hand waits over the point, the ring closing in, taps then and stays.
  // 0: the gesture loops.
  float pressAt = 0;
  float dotSpacing = 0.32f;  // world units between the path's dots

  // Parts: the hand (fingertip at its origin), the ring at the press, the arrow head at a
  // drag's end, one path dot that is copied along the path, and the tools' icons.
  eng::Ref<eng::GameObject> hand;
  eng::Ref<eng::GameObject> ring;
  eng::Ref<eng::GameObject> head;
  eng::Ref<eng::GameObject> dot;
  eng::Ref<eng::GameObject> scaleIcon;
  eng::Ref<eng::GameObject> iceIcon;

  // Where the fingertip is drawn at `phase` (0..1 of a loop), on the drawing plane.
  eng::Vec3 fingerAt(float phase) const;
  const std::vector<eng::Vec3>& drawnPath() const { return path_; }

 protected:
  void start() override;
  void update() override;

 private:
  void layOut();
  bool tutorialShowing() const;
  void showParts();
  void pose(float phase);
  void poseTimed();
  struct Faded {
    eng::Ref<eng::SpriteRenderer> renderer;
    float base = 1;  // its own alpha, the hint's fades multiply it
  };
  static void fade(std::vector<Faded>& sprites, float alpha);

  std::vector<eng::Vec3> path_;  // the points on the drawing plane
  std::vector<float> along_;     // arc length at each point of path_
  float clock_ = 0;
  float sinceStart_ = 0;  // game time, for a timed press
  eng::Vec3 handScale_ = eng::Vec3::one();
  eng::Vec3 ringScale_ = eng::Vec3::one();
  std::vector<Faded> handSprites_, ringSprites_;
  std::vector<eng::Ref<eng::GameObject>> parts_;  // what layOut() left showing
  bool partsShown_ = true;
};

std::span<const eng::EnumEntry<HintGesture::Gesture>> describeEnum(HintGesture::Gesture);
