/*
 * Runs a controller's state machine for one object and writes the current clip's values to the
 * objects its tracks name. Each advance adopts a changed controller, takes at most one transition,
 * moves time, collects the events passed, applies the pose and fires the events last. Tracks and
 * events can run game code that disables the object, changes state or swaps the controller, so the
 * animator checks again after each one. State time is counted in ticks since entry and isn't
 * wrapped for loops.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/anim/color_target.h"
#include "engine/assets/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace eng {

namespace {

// Has static lifetime because currentStateName returns a reference.
const std::string kNoState;
// Ticks are exact for whole frames at speed 1; the margin absorbs rounding of event times
// given in decimal seconds.
constexpr double kTickEpsilon = 1e-6;
// A looping clip far shorter than a frame fires at most this many passes per update.
constexpr int64_t kMaxPassesPerUpdate = 1000;

}  // namespace

Animator::Animator() {
  setHooks(0);
}

Animator::~Animator() {
  // onDestroy clears module_, so this only acts for an animator that woke but never went through
  // onDestroy.
  if (module_) module_->remove(this);
}

void Animator::describe(Fields<Animator>& f) {
  static constexpr EnumEntry<UpdateMode> kModes[] = {{"Normal", UpdateMode::Normal},
                                                     {"UnscaledTime", UpdateMode::UnscaledTime}};
  f.field("controller", &Animator::controllerField_);
  f.field("updateMode", &Animator::updateMode_, kModes);
  f.field("speed", &Animator::speed_);
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  // The value no longer comes from a resource path, so the old path must not stay beside it.
  controllerField_.path.clear();
  controllerField_.value = std::const_pointer_cast<AnimatorController>(std::move(controller));
  sync();
}

const AnimatorController* Animator::controller() const {
  sync();
  return active_.get();
}

// Adopts the controller held in the field if it differs from the one in use. Public calls run it
// first, so a field changed directly takes effect without notice. Afterwards current_ is -1 or a
// valid index into active_'s states; assigning the same controller again restarts nothing.
void Animator::sync() const {
  if (active_ == controllerField_.value) return;
  active_ = controllerField_.value;
  // Bindings are keyed by track address, and those addresses belong to the old controller's clips.
  bindings_.clear();
  triggers_.assign(active_ ? active_->triggers().size() : 0, false);
  current_ = -1;
  if (active_ && !active_->states().empty()) enter(active_->defaultState());
}

void Animator::awake() {
  module_ = &Animation::of(engine());
  module_->add(this);
  sync();
}

void Animator::onEnable() {
  // Every activation starts over in the default state; triggers already set stay set.
  sync();
  if (active_ && !active_->states().empty()) enter(active_->defaultState());
}

void Animator::onDestroy() {
  if (module_) module_->remove(this);
  module_ = nullptr;
}

// Restarts time even when the state is already current. fresh_ lets events at time 0 fire on the
// next advance, and entries_ lets advance notice a state change made while it is running,
// including re-entry into the same state.
void Animator::enter(int state) const {
  current_ = state;
  time_ = 0;
  fresh_ = true;
  ++entries_;
}

void Animator::setTrigger(std::string_view name) {
  sync();
  int i = active_ ? active_->findTrigger(name) : -1;
  if (i < 0) {
    logError("kvt Animator on '{}': no trigger \"{}\" in its controller", gameObject().name(),
             name);
    return;
  }
  // Stays set until a transition uses it, resetTrigger clears it or the controller changes.
  triggers_[i] = true;
}

void Animator::resetTrigger(std::string_view name) {
  sync();
  int i = active_ ? active_->findTrigger(name) : -1;
  if (i < 0) {
    logError("kvt Animator on '{}': no trigger \"{}\" in its controller", gameObject().name(),
             name);
    return;
  }
  triggers_[i] = false;
}

bool Animator::isTriggerSet(std::string_view name) const {
  sync();
  int i = active_ ? active_->findTrigger(name) : -1;
  return i >= 0 && triggers_[i];
}

bool Animator::isCurrentState(std::string_view name) const {
  sync();
  return current_ >= 0 && active_->states()[current_].name == name;
}

const std::string& Animator::currentStateName() const {
  sync();
  return current_ >= 0 ? active_->states()[current_].name : kNoState;
}

double Animator::stateTime() const {
  sync();
  return time_ / kTicksPerSecond;
}

double Animator::normalizedTime() const {
  sync();
  if (current_ < 0) return 0;
  const AnimationClip* clip = active_->states()[current_].clip.get();
  // A state with no clip or no length counts as finished, so an exit time of up to 1 passes at
  // once. Otherwise a loop keeps counting: 3 s into a 2 s clip is 1.5.
  if (!clip || clip->length() <= 0) return 1;
  return time_ / (clip->length() * kTicksPerSecond);
}

bool Animator::play(std::string_view state) {
  sync();
  int i = active_ ? active_->findState(state) : -1;
  if (i < 0) {
    logError("kvt Animator on '{}': no state \"{}\" to play", gameObject().name(), state);
    return false;
  }
  enter(i);
  return true;
}

// Picks the first usable transition in controller order, trying those from any state before those
// from the current one. Only the chosen transition's trigger is cleared; other set triggers wait
// for a later update.
void Animator::takeTransition() {
  const auto& all = active_->transitions();
  const double normalized = normalizedTime();
  auto usable = [&](const AnimatorTransition& t) {
    // A negative exit time means no time condition. With 0.9 on a 2 s clip, the transition opens
    // at 1.8 s; the margin covers rounding.
    if (t.exitTime >= 0 && normalized + 1e-9 < t.exitTime) return false;
    return t.trigger < 0 || triggers_[t.trigger];
  };
  const AnimatorTransition* pick = nullptr;
  for (const auto& t : all)
    if (t.from == AnimatorTransition::kAnyState && usable(t)) {
      pick = &t;
      break;
    }
  if (!pick)
    for (const auto& t : all)
      if (t.from == current_ && usable(t)) {
        pick = &t;
        break;
      }
  if (!pick) return;
  if (pick->trigger >= 0) triggers_[pick->trigger] = false;
  enter(pick->to);
}

void Animator::advance(double ticks) {
  sync();
  if (current_ < 0) return;
  // Held for the whole update: an event may swap the controller.
  std::shared_ptr<const AnimatorController> ctl = active_;
  takeTransition();

  const AnimatorState& state = ctl->states()[current_];
  const double prev = time_;
  const bool fresh = fresh_;
  // Negative ticks count as zero. A state entered just above also receives this frame's ticks.
  time_ += std::max(0.0, ticks) * state.speed * speed_;
  fresh_ = false;
  const AnimationClip* clip = state.clip.get();
  if (!clip) return;

  const double length = clip->length() * kTicksPerSecond;
  // Pose time within the clip: at 250 ticks of a 100-tick clip, a loop shows tick 50 and a clip
  // that doesn't loop holds tick 100.
  double at = time_;
  if (length <= 0)
    at = 0;
  else if (clip->loop())
    at = std::fmod(time_, length);
  else
    at = std::min(time_, length);
  std::vector<const AnimationEvent*> due;
  collectEvents(*clip, prev, time_, fresh, due);

  // Read before the pose is applied, so a state change made by a hook during applyPose also drops
  // the old state's due events.
  const uint64_t entry = entries_;
  applyPose(*clip, at / kTicksPerSecond);
  for (const AnimationEvent* ev : due) {
    // An event (or a track switching objects off) may end this animator or move it on.
    if (!alive() || !isActiveAndEnabled() || controllerField_.value != ctl || entries_ != entry)
      break;
    fire(*clip, *ev);
  }
}

// Collects, in firing order, the events between prev and now. The span excludes prev, whose events
// fired last time, except on the first update after entering, when an event at time 0 must still
// fire.
void Animator::collectEvents(const AnimationClip& clip, double prev, double now, bool fresh,
                             std::vector<const AnimationEvent*>& out) const {
  const auto& events = clip.events();
  if (events.empty()) return;
  const double length = clip.length() * kTicksPerSecond;
  auto inSpan = [&](double u) {
    return (fresh ? u >= prev - kTickEpsilon : u > prev + kTickEpsilon) && u <= now + kTickEpsilon;
  };
  if (!clip.loop() || length <= 0) {
    // A clip that does not loop stops at its end: each event passes once per entry.
    const double lo = std::min(prev, length), hi = std::min(now, length);
    auto inClip = [&](double u) {
      return (fresh ? u >= lo - kTickEpsilon : u > lo + kTickEpsilon) && u <= hi + kTickEpsilon;
    };
    for (const auto& e : events)
      if (inClip(e.time * kTicksPerSecond)) out.push_back(&e);
    return;
  }
  // Pass k of a looping clip covers [k * length, (k + 1) * length]; its end and the next
  // pass's start are the same instant, and each event fires once in each pass.
  int64_t first = static_cast<int64_t>(std::floor(prev / length));
  const int64_t last = static_cast<int64_t>(std::floor(now / length));
  if (first > 0) --first;  // an event at the very end of the previous pass, just reached
  first = std::max(first, last - kMaxPassesPerUpdate);
  // Each event is tried at its time in each pass. With length 100, an event at 30 and a move from
  // 90 to 240, the candidates are 30, 130 and 230, and the last two fire.
  for (int64_t k = first; k <= last; ++k)
    for (const auto& e : events)
      if (inSpan(static_cast<double>(k) * length + e.time * kTicksPerSecond)) out.push_back(&e);
}

GameObject* Animator::resolve(const PropertyTrack& track, Binding& b) {
  // Reuses the object found earlier; when the handle gives null, the path is searched again and
  // the cached colour component is dropped, since it belonged to the former object.
  if (GameObject* g = b.object.get()) return g;
  b.colorOwner.reset();
  b.color = nullptr;
  Transform* t = transform().find(track.path);
  if (!t) {
    if (!b.reportedMissing)
      logError("kvt Animator on '{}': no object at path \"{}\" for its {} track",
               gameObject().name(), track.path, animPropertyName(track));
    b.reportedMissing = true;
    return nullptr;
  }
  b.object.reset(&t->gameObject());
  return &t->gameObject();
}

ColorTarget* Animator::colorTarget(const PropertyTrack& track, Binding& b, GameObject& go) {
  // The raw colour pointer is used only while the handle to its component still holds one.
  if (b.color && b.colorOwner) return b.color;
  b.color = nullptr;
  for (const auto& c : go.components()) {
    if (!c->alive()) continue;
    if (auto* ct = dynamic_cast<ColorTarget*>(c.get())) {
      b.colorOwner.reset(c.get());
      b.color = ct;
      return ct;
    }
  }
  // Keyed by path, so a color and an alpha track on the same object share one log line.
  std::string key = "color:" + track.path;
  if (reported_.insert(key).second)
    logError("kvt Animator on '{}': object \"{}\" has no component with a colour to animate",
             gameObject().name(), track.path);
  return nullptr;
}

void Animator::applyTrack(const PropertyTrack& track, Binding& b, double seconds) {
  GameObject* go = resolve(track, b);
  if (!go) return;
  Vec4 v = track.sample(seconds);
  Transform& t = go->transform();
  // A single-axis track replaces one component and keeps the rest: "position.y" at 5 turns (1, 2,
  // 3) into (1, 5, 3).
  auto vec = [&](Vec3 current) {
    if (track.axis < 0) return Vec3{v.x, v.y, v.z};
    current[track.axis] = v.x;
    return current;
  };
  switch (track.property) {
    case AnimProperty::Position:
      t.setLocalPosition(vec(t.localPosition()));
      break;
    case AnimProperty::Rotation:
      t.setLocalEulerAngles(track.axis < 0 ? Vec3{v.x, v.y, v.z} : vec(t.localEulerAngles()));
      break;
    case AnimProperty::Scale:
      t.setLocalScale(vec(t.localScale()));
      break;
    case AnimProperty::Active:
      go->setActive(v.x >= 0.5f);
      break;
    case AnimProperty::Color:
      if (ColorTarget* c = colorTarget(track, b, *go)) c->setColor({v.x, v.y, v.z, v.w});
      break;
    case AnimProperty::Alpha:
      // Only alpha is driven; the component's current red, green and blue are kept.
      if (ColorTarget* c = colorTarget(track, b, *go)) c->setColor(c->color().withAlpha(v.x));
      break;
  }
}

void Animator::applyPose(const AnimationClip& clip, double seconds) {
  // Both the field and active_ are compared with this below, because a swap may or may not have
  // been adopted by sync yet.
  const AnimatorController* playing = active_.get();
  for (const PropertyTrack& track : clip.tracks()) {
    applyTrack(track, bindings_[&track], seconds);
    // A track switched this object off, or a hook it woke gave the animator another controller.
    if (!alive() || !isActiveAndEnabled() || controllerField_.value.get() != playing ||
        active_.get() != playing)
      return;
  }
}

void Animator::fire(const AnimationClip& clip, const AnimationEvent& ev) {
  // As a button binding does: the first component of this object with a method of that name.
  const ComponentRegistry& registry = engine().registry();
  const MethodInfo* method = nullptr;
  Component* owner = registry.findMethodOwner(gameObject(), ev.function);
  if (owner) method = registry.typeOf(*owner)->method(ev.function, ev.hasArgument);
  // The method must agree with the event on taking a string. Only the first component with that
  // name is considered, so a mismatch there is logged once per function name and no other
  // component is tried.
  if (!method || method->takesString != ev.hasArgument) {
    if (reported_.insert("event:" + ev.function).second)
      logError("kvt Animator on '{}': event \"{}\"{} at {} s of clip '{}': {}", gameObject().name(),
               ev.function, ev.hasArgument ? "(\"" + ev.argument + "\")" : "", ev.time, clip.name(),
               !owner ? "no component of the object has that method"
                      : (ev.hasArgument ? "the method takes no argument"
                                        : "the method needs a string argument"));
    return;
  }
  method->call(*owner, ev.argument);
}

}  // namespace eng
