#pragma once
// An animator's state machine as data: states that play a clip at a speed, the default
// state, trigger parameters, and transitions from one state (or from any state) to another
// on a trigger and/or once the state has played to an exit time. One layer.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace eng {

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // null: the state holds still
  float speed = 1.0f;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index, or any state
  int to = 0;
  int trigger = -1;  // parameter index; -1 for none
  // Normalized time of the source state (1 = its clip played once) from which the transition
  // may be taken; negative for none. A transition has a trigger, an exit time, or both.
  float exitTime = -1.0f;
};

class AnimatorController {
 public:
  // Finds the clip a state's "clip" field names by resource path; null, with the reason in
  // `why`, when there is none. Inline clip objects need no resolver.
  using ClipResolver = std::function<std::shared_ptr<const AnimationClip>(const std::string& path,
                                                                          std::string* why)>;

  // Reads a controller from its JSON text; `source` names the file in errors. On error returns
  // null and sets `error` to a line naming the source, the field and the value. A state whose
  // clip cannot be found is an error too.
  static std::shared_ptr<AnimatorController> parse(std::string_view json, const std::string& source,
                                                   const ClipResolver& clips, std::string* error);

  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  const std::vector<std::string>& triggers() const { return triggers_; }
  int defaultState() const { return defaultState_; }
  int findState(std::string_view name) const;
  int findTrigger(std::string_view name) const;

  // Builders for code-made controllers. The first state added is the default until one is set.
  int addState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed = 1.0f);
  int addTrigger(std::string name);
  void setDefaultState(int index) { defaultState_ = index; }
  // Names a state, or "*" for any state; a missing name is a programming error (returns false).
  bool addTransition(std::string_view from, std::string_view to, std::string_view trigger,
                     float exitTime = -1.0f);

 private:
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<std::string> triggers_;
  int defaultState_ = 0;
};

}  // namespace eng
