#pragma once
// One drawn line: a joint at every point and a bar between consecutive points, children of
// this root. While it grows its pieces sit on "DRAW" with no body (weightless, fixed, never
// blocking the pen); active() turns the whole line into one falling body in the play plane.
//
// Template: "Hand/Draw/Line" (fields "barPrefab" "Hand/Draw/Bar", a box 1 long along x, and
// "jointPrefab" "Hand/Draw/Joint", a cylinder facing the camera).
#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

class DrawObj : public eng::Component {
 public:
  static constexpr float kMass = 100.0f;

  DrawObj() { setHooks(0); }
  static void describe(eng::Fields<DrawObj>& f);

  void drawStart(eng::Vec3 point);
  void addPosition(eng::Vec3 point);
  void active();

  // Data.
  eng::PrefabRef barPrefab;
  eng::PrefabRef jointPrefab;

  // State.
  eng::Vec3 lastPos;

 private:
  void addJoint(eng::Vec3 point);
};
