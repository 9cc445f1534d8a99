/*
 * Builds the state machine an animator plays, either from JSON text or through the add calls, and
 * turns names into indices into the state and trigger vectors as it goes. Parsing reads
 * parameters, states, the default state and then transitions, so each name is looked up in a list
 * that is already complete. Problems found in the parsed document are thrown and caught at the end
 * of parse, so the caller gets a finished controller or null with a message, never a half-filled
 * one.
 */
#include "engine/anim/animator_controller.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/anim_json.h"

namespace eng {

namespace {

using json = nlohmann::json;
using anim_json::checkKeys;
using anim_json::fail;
using anim_json::ParseError;
using anim_json::shown;

// Returns a reference into `obj`, not a copy, so the result is good only while the parsed document
// lives. The key is joined to the field path for errors: "states[2]" with key "name" is reported
// as "states[2].name". The code relies on fail not returning, since the iterator is dereferenced
// right after the missing check.
const std::string& readName(const json& obj, const char* key, const std::string& source,
                            const std::string& field) {
  auto it = obj.find(key);
  if (it == obj.end()) fail(source, field + "." + key, "missing");
  if (!it->is_string() || it->get_ref<const std::string&>().empty())
    fail(source, field + "." + key, "expected a name, found " + shown(*it));
  return it->get_ref<const std::string&>();
}

}  // namespace

// The first match wins. A miss gives -1, the same number as AnimatorTransition::kAnyState, so a
// caller has to tell "*" from an unknown name before using the result as a source state.
int AnimatorController::findState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findTrigger(std::string_view name) const {
  for (size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i] == name) return static_cast<int>(i);
  return -1;
}

// Does not look for an existing state of that name: a second "Idle" gets an index of its own,
// while findState goes on returning the first.
int AnimatorController::addState(std::string name, std::shared_ptr<const AnimationClip> clip,
                                 float speed) {
  states_.push_back({std::move(name), std::move(clip), speed});
  return static_cast<int>(states_.size()) - 1;
}

// Adding a name that is already there returns its old index, so indices held by transitions stay
// valid.
int AnimatorController::addTrigger(std::string name) {
  if (int i = findTrigger(name); i >= 0) return i;
  triggers_.push_back(std::move(name));
  return static_cast<int>(triggers_.size()) - 1;
}

// Names are resolved at once, so the states and the trigger must have been added before. An empty
// trigger means the transition has none.
bool AnimatorController::addTransition(std::string_view from, std::string_view to,
                                       std::string_view trigger, float exitTime) {
  AnimatorTransition t;
  t.from = from == "*" ? AnimatorTransition::kAnyState : findState(from);
  t.to = findState(to);
  t.trigger = trigger.empty() ? -1 : findTrigger(trigger);
  t.exitTime = exitTime;
  // The source is judged by its text as well as its index: "*" and an unknown "Idle" both give -1,
  // but only the second is refused. The last clause refuses a transition with neither trigger nor
  // exit time. Nothing is stored on failure.
  if ((from != "*" && t.from < 0) || t.to < 0 || (!trigger.empty() && t.trigger < 0) ||
      (t.trigger < 0 && exitTime < 0))
    return false;
  transitions_.push_back(t);
  return true;
}

std::shared_ptr<AnimatorController> AnimatorController::parse(std::string_view text,
                                                              const std::string& source,
                                                              const ClipResolver& clips,
                                                              std::string* error) {
  json doc;
  // Syntax errors come back as a value rather than a throw, so they are handled before the try
  // block.
  if (auto e = parseJson(text, source.empty() ? "(text)" : source, doc)) {
    if (error) *error = e->message();
    return nullptr;
  }
  try {
    if (!doc.is_object()) fail(source, "(top)", "expected an object, found " + shown(doc));
    checkKeys(doc, {"name", "parameters", "defaultState", "states", "transitions"}, source, "");
    auto ctl = std::make_shared<AnimatorController>();

    if (auto it = doc.find("parameters"); it != doc.end()) {
      if (!it->is_array()) fail(source, "parameters", "expected an array, found " + shown(*it));
      for (size_t i = 0; i < it->size(); ++i) {
        const json& jp = (*it)[i];
        std::string f = fmt::format("parameters[{}]", i);
        if (!jp.is_object()) fail(source, f, "expected an object, found " + shown(jp));
        checkKeys(jp, {"name", "type"}, source, f);
        const std::string& name = readName(jp, "name", source, f);
        // A parameter without a type counts as a trigger. A type that is not a string also
        // compares unequal and is refused.
        if (auto t = jp.find("type"); t != jp.end() && *t != "trigger")
          fail(source, f + ".type", "only \"trigger\" parameters exist, found " + shown(*t));
        if (ctl->findTrigger(name) >= 0)
          fail(source, f + ".name", "duplicate parameter \"" + name + "\"");
        ctl->triggers_.push_back(name);
      }
    }

    auto states = doc.find("states");
    // At least one state is required because the default state is index 0 unless the data names
    // another.
    if (states == doc.end() || !states->is_array() || states->empty())
      fail(source, "states",
           states == doc.end() ? "missing" : "expected a non-empty array, found " + shown(*states));
    for (size_t i = 0; i < states->size(); ++i) {
      const json& js = (*states)[i];
      std::string f = fmt::format("states[{}]", i);
      if (!js.is_object()) fail(source, f, "expected an object, found " + shown(js));
      checkKeys(js, {"name", "clip", "speed"}, source, f);
      AnimatorState st;
      st.name = readName(js, "name", source, f);
      if (st.name == "*") fail(source, f + ".name", "\"*\" means any state and cannot name one");
      if (ctl->findState(st.name) >= 0)
        fail(source, f + ".name", "duplicate state \"" + st.name + "\"");
      // The clip may be an inline object, a path for the resolver, or absent or null, which leaves
      // the state without one.
      if (auto c = js.find("clip"); c != js.end() && !c->is_null()) {
        if (c->is_object()) {
          std::string err;
          // The clip parser gets a label holding the full location, such as "a.json
          // states[1].clip", so its error text is thrown on unchanged below.
          st.clip = AnimationClip::fromJson(
              *c, source.empty() ? f + ".clip" : source + " " + f + ".clip", &err);
          if (!st.clip) throw ParseError{err};
        } else if (c->is_string()) {
          // Filled in beforehand so that an empty resolver still gives the error a reason.
          std::string why = "no clip resolver";
          if (clips) st.clip = clips(c->get<std::string>(), &why);
          if (!st.clip) fail(source, f + ".clip", shown(*c) + ": " + why);
        } else {
          fail(source, f + ".clip", "expected a clip path or an inline clip, found " + shown(*c));
        }
      }
      if (auto s = js.find("speed"); s != js.end()) {
        // The type test must come first: get<double> on a non-number throws the JSON library's own
        // exception, which the ParseError handler does not catch.
        if (!s->is_number() || !std::isfinite(s->get<double>()) || s->get<double>() < 0)
          fail(source, f + ".speed", "expected a number of at least 0, found " + shown(*s));
        st.speed = s->get<float>();
      }
      ctl->states_.push_back(std::move(st));
    }

    if (auto it = doc.find("defaultState"); it != doc.end()) {
      // The order matters here too, as get<std::string_view> throws on a value that is not a
      // string.
      if (!it->is_string() || ctl->findState(it->get<std::string_view>()) < 0)
        fail(source, "defaultState", "no state named " + shown(*it));
      ctl->defaultState_ = ctl->findState(it->get<std::string_view>());
    }

    if (auto it = doc.find("transitions"); it != doc.end()) {
      if (!it->is_array()) fail(source, "transitions", "expected an array, found " + shown(*it));
      for (size_t i = 0; i < it->size(); ++i) {
        const json& jt = (*it)[i];
        std::string f = fmt::format("transitions[{}]", i);
        if (!jt.is_object()) fail(source, f, "expected an object, found " + shown(jt));
        checkKeys(jt, {"from", "to", "trigger", "exitTime"}, source, f);
        AnimatorTransition tr;
        const std::string& from = readName(jt, "from", source, f);
        // For "*" the source keeps its initial value, kAnyState.
        if (from != "*") {
          tr.from = ctl->findState(from);
          if (tr.from < 0) fail(source, f + ".from", "no state named \"" + from + "\"");
        }
        const std::string& to = readName(jt, "to", source, f);
        tr.to = ctl->findState(to);
        if (tr.to < 0) fail(source, f + ".to", "no state named \"" + to + "\"");
        if (jt.contains("trigger")) {
          const std::string& trig = readName(jt, "trigger", source, f);
          tr.trigger = ctl->findTrigger(trig);
          if (tr.trigger < 0)
            fail(source, f + ".trigger", "\"" + trig + "\" is not among the parameters");
        }
        // Negative values are refused because a negative exitTime is the mark for "none"; 0 is a
        // real exit time, reached as soon as the state starts.
        if (auto e = jt.find("exitTime"); e != jt.end()) {
          if (!e->is_number() || !std::isfinite(e->get<double>()) || e->get<double>() < 0)
            fail(source, f + ".exitTime", "expected a number of at least 0, found " + shown(*e));
          tr.exitTime = e->get<float>();
        }
        // Without either condition the transition would be taken on every update.
        if (tr.trigger < 0 && tr.exitTime < 0)
          fail(source, f, "needs a trigger, an exitTime or both");
        ctl->transitions_.push_back(tr);
      }
    }
    return ctl;
  } catch (const ParseError& e) {
    if (error) *error = e.message;
    return nullptr;
  }
}

}  // namespace eng
