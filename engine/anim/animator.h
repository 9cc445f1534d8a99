#pragma once
// Plays an AnimatorController on its object: one layer, trigger parameters, property tracks
// on the object and its children, and events that call a component method by name.
//
// Timing, all within the engine's animate phase (after timers and tweens, before late hooks):
// - The default state is current from the moment a controller is set, and again on every
//   activation, so "is the current state Idle" holds before the first update.
// - Each update first takes at most one transition (any-state ones first, then those of the
//   current state, in file order; a trigger stays set until a transition consumes it), then
//   plays the current state for the frame's time and applies its pose.
// - An event at time t fires in the update whose played span reaches t (the clip's end
//   included), once per pass of the clip; a state just entered includes its start, t = 0.
// - UpdateMode::UnscaledTime plays in real time, so it keeps going at time scale 0.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {

class Animation;
class ColorTarget;
class GameObject;

class Animator : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };

  Animator();
  ~Animator() override;

  // Data: "controller" (a controller's resource path), "updateMode" ("Normal" or
  // "UnscaledTime"), "speed".
  static void describe(Fields<Animator>& f);

  void setController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const;

  UpdateMode updateMode() const { return updateMode_; }
  void setUpdateMode(UpdateMode m) { updateMode_ = m; }
  // Multiplies every state's speed; 0 holds the pose.
  float speed() const { return speed_; }
  void setSpeed(float s) { speed_ = s > 0 ? s : 0; }

  // An unknown trigger name is logged and ignored.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool isTriggerSet(std::string_view name) const;

  // The current state of layer 0; false / empty without a controller.
  bool isCurrentState(std::string_view name) const;
  const std::string& currentStateName() const;
  // Seconds the current state has played (growing past the clip's end and over loops).
  double stateTime() const;
  // Played time over the clip's length: 1 = played once. A state without a clip reads 1.
  double normalizedTime() const;
  // Enters a state now, at its start, as a transition would; false for an unknown name.
  bool play(std::string_view state);

  // Plays `ticks` of this animator's clock (game or real, by its update mode). The Animation
  // module calls it once per frame; tests may call it directly.
  void advance(double ticks);

  void awake() override;
  void onEnable() override;
  void onDestroy() override;

 private:
  struct Binding {
    Ref<GameObject> object;
    Ref<Component> colorOwner;
    ColorTarget* color = nullptr;
    bool reportedMissing = false;
  };

  // Follows the controller field, which data may have written since the last call.
  void sync() const;
  void enter(int state) const;
  void takeTransition();
  void applyPose(const AnimationClip& clip, double seconds);
  void applyTrack(const PropertyTrack& track, Binding& b, double seconds);
  GameObject* resolve(const PropertyTrack& track, Binding& b);
  ColorTarget* colorTarget(const PropertyTrack& track, Binding& b, GameObject& go);
  void collectEvents(const AnimationClip& clip, double prevTicks, double nowTicks, bool fresh,
                     std::vector<const AnimationEvent*>& out) const;
  void fire(const AnimationClip& clip, const AnimationEvent& ev);

  Asset<AnimatorController> controllerField_;
  UpdateMode updateMode_ = UpdateMode::Normal;
  float speed_ = 1.0f;

  // The playing state belongs to `active_`; mutable so that queries made before the first
  // update (or before awake) already see the default state of a controller set by data.
  mutable std::shared_ptr<const AnimatorController> active_;
  mutable std::vector<bool> triggers_;
  mutable int current_ = -1;
  mutable double time_ = 0;       // ticks played in the current state, after speed
  mutable bool fresh_ = true;     // entered and not yet played: its start still counts
  mutable uint64_t entries_ = 0;  // bumps on every state entry, so events see a state change
  Animation* module_ = nullptr;
  mutable std::unordered_map<const PropertyTrack*, Binding> bindings_;
  std::unordered_set<std::string> reported_;  // problems already logged once
};

}  // namespace eng
