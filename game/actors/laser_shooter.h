#pragma once
// A fixed laser gun. At the end of every frame, until it has fired, it looks along its line
// (from the muzzle toward `shootFront`), stopped by the first wall, lock or solid body; when a
// sliceable character stands on the line with the line crossing the middle of its height, it
// fires once: a flash, and every such character on the line is cut by the horizontal plane at
// muzzle height. Cut heroes and guards die at once; the pieces come a frame or two later.
//
// Prefab "Level/LaserShooter": a turret on a base, the barrel along the root's +z (the
// default faces left; a level turns it with "rotation"). This component sits on "Gun", 0.85
// above the origin at the barrel's root, where the flash starts; under it "Muzzle", "Front"
// ahead of it, the flash line "Laser" (a world-space LineRenderer whose +z is the line),
// "Muzzle/Ready" (a glowing lens, hidden when it fires) and "Muzzle/Shoot" (a burst).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/render/line_renderer.h"
#include "sdk/slicer/sliceable_character.h"

namespace eng {
template <class T>
class Fields;
}

class LaserShooter : public eng::Component {
 public:
  static constexpr double kFlashSeconds = 0.2;
  static constexpr float kFlashLength = 30.0f;

  float sliceUpSpeed = 3.0f;
  float canSlicePercent = 0.4f;
  eng::Ref<eng::GameObject> shootAnchor;
  eng::Ref<eng::GameObject> shootFront;
  eng::Ref<eng::LineRenderer> laser;
  eng::Ref<eng::GameObject> readyEffectObj;
  eng::Ref<eng::GameObject> shootEffectObj;
  eng::Vec3 direction;
  bool shooted = false;
  std::vector<eng::Ref<slicer::SliceableCharacter>> targets;

  LaserShooter();
  static void describe(eng::Fields<LaserShooter>& f);

  // Whether the line, hitting `target` at `hitPos`, crosses the middle band of its first
  // collider's height (edges included).
  bool canSlice(const eng::GameObject& target, eng::Vec3 hitPos) const;
  void shoot(const std::vector<eng::Ref<slicer::SliceableCharacter>>& list);
  eng::Routine showLaser();
  void onSliced(const slicer::SliceResult& result);

  void start() override;

 private:
  eng::Routine watch();
  void watchStep();
  eng::Routine onSliced2(slicer::SliceResult result);
  eng::Vec3 muzzle() const;
};
