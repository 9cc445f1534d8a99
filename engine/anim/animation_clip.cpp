/*
 * Turns clip JSON into sorted tracks and events, and samples a track at a time in seconds. parse
 * reads the text into a JSON value and hands it to fromJson, whose helpers throw ParseError at the
 * first bad field; fromJson turns that into a null result and a message. The JSON route and the
 * builders addTrack and addEvent both keep keys and events in ascending time, with ties in the
 * order given, because sample finds its segment by binary search.
 */
#include "engine/anim/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>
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

double readNumber(const json& v, const std::string& source, const std::string& field) {
  if (!v.is_number()) fail(source, field, fmt::format("expected a number, found {}", shown(v)));
  double d = v.get<double>();
  // A json value built in code can hold NaN or infinity. NaN compares false with everything, which
  // would break the ordering that sortKeys and sample need.
  if (!std::isfinite(d)) fail(source, field, fmt::format("not a finite number: {}", shown(v)));
  return d;
}

double readTime(const json& v, const std::string& source, const std::string& field) {
  double t = readNumber(v, source, field);
  if (t < 0) fail(source, field, fmt::format("time must not be negative, found {}", shown(v)));
  return t;
}

// Packs a key's value into four floats according to the track's property and axis, so both must be
// set before the keys are read.
Vec4 readValue(const PropertyTrack& track, const json& v, const std::string& source,
               const std::string& field) {
  if (track.property == AnimProperty::Active) {
    if (!v.is_boolean())
      fail(source, field, fmt::format("expected true or false, found {}", shown(v)));
    // Stored as 1 or 0 in x; Animator::applyTrack switches the object on from 0.5 upwards.
    return {v.get<bool>() ? 1.0f : 0.0f, 0, 0, 0};
  }
  if (track.property == AnimProperty::Color) {
    Color c;
    if (v.is_string()) {
      std::string s = v.get<std::string>();
      if (!Color::parseHex(s.c_str(), c))
        fail(source, field,
             fmt::format("expected \"#RRGGBB\" or \"#RRGGBBAA\", found {}", shown(v)));
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
      // Alpha starts at 1, so a three-element array is opaque: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
      float f[4] = {1, 1, 1, 1};
      for (size_t i = 0; i < v.size(); ++i)
        f[i] = static_cast<float>(readNumber(v[i], source, fmt::format("{}[{}]", field, i)));
      c = {f[0], f[1], f[2], f[3]};
    } else {
      fail(source, field,
           fmt::format("expected a colour string or [r, g, b, a], found {}", shown(v)));
    }
    return {c.r, c.g, c.b, c.a};
  }
  // Active and Color have returned by now, so width 1 means alpha or a single axis, and what
  // remains is a whole vector.
  if (track.width() == 1) return {static_cast<float>(readNumber(v, source, field)), 0, 0, 0};
  if (!v.is_array() || v.size() != 3)
    fail(source, field, fmt::format("expected [x, y, z], found {}", shown(v)));
  Vec4 out;
  out.x = static_cast<float>(readNumber(v[0], source, field + "[0]"));
  out.y = static_cast<float>(readNumber(v[1], source, field + "[1]"));
  out.z = static_cast<float>(readNumber(v[2], source, field + "[2]"));
  return out;
}

void sortKeys(PropertyTrack& t) {
  // The sort is stable so that two keys at the same time keep their file order, which makes a
  // jump: with x = 4 and then x = 8 both at 1 s, values approach 4 just before 1 s and continue
  // from 8.
  std::stable_sort(t.keys.begin(), t.keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

}  // namespace

// Splits the name at the first dot and looks up the part before it. "rotation.z" gives Rotation
// with axis 2, and plain "rotation" gives axis -1. When it returns false, property and axis are
// left as they were.
bool parseAnimProperty(std::string_view name, AnimProperty& property, int& axis) {
  struct Entry {
    std::string_view name;
    AnimProperty property;
    bool axes;
  };
  static constexpr Entry kEntries[] = {
      {"position", AnimProperty::Position, true}, {"rotation", AnimProperty::Rotation, true},
      {"scale", AnimProperty::Scale, true},       {"active", AnimProperty::Active, false},
      {"color", AnimProperty::Color, false},      {"alpha", AnimProperty::Alpha, false},
  };
  std::string_view base = name, suffix;
  if (size_t dot = name.find('.'); dot != std::string_view::npos) {
    base = name.substr(0, dot);
    suffix = name.substr(dot + 1);
  }
  for (const Entry& e : kEntries) {
    if (e.name != base) continue;
    // Looking for the dot again tells "position" from "position.", whose suffix is empty too; the
    // latter falls through to the size test and is refused, as are "position.xy" and "alpha.x".
    if (suffix.empty() && name.find('.') == std::string_view::npos) {
      property = e.property;
      axis = -1;
      return true;
    }
    if (!e.axes || suffix.size() != 1 || suffix[0] < 'x' || suffix[0] > 'z') return false;
    property = e.property;
    axis = suffix[0] - 'x';
    return true;
  }
  return false;
}

std::string animPropertyName(const PropertyTrack& track) {
  // Indexed by the enum's value, so the order must match AnimProperty. The names must also agree
  // with kEntries for the result to parse back.
  static constexpr const char* kNames[] = {"position", "rotation", "scale",
                                           "active",   "color",    "alpha"};
  std::string s = kNames[static_cast<int>(track.property)];
  if (track.axis >= 0) s += std::string(".") + static_cast<char>('x' + track.axis);
  return s;
}

int PropertyTrack::width() const {
  switch (property) {
    case AnimProperty::Position:
    case AnimProperty::Rotation:
    case AnimProperty::Scale:
      return axis < 0 ? 3 : 1;
    case AnimProperty::Color:
      return 4;
    case AnimProperty::Active:
    case AnimProperty::Alpha:
      return 1;
  }
  return 1;
}

// Beyond these early returns, time lies strictly between the first and last key, so the search
// below finds a key that has another before it.
Vec4 PropertyTrack::sample(double time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key strictly after `time`; the segment is [it - 1, it].
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](double t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  // Steps instead of blending: the earlier key's value holds until the next key's time is reached.
  if (property == AnimProperty::Active) return a.value;
  double span = b.time - a.time;
  // k is the fraction of the segment covered: with keys at 1 s and 3 s, time 1.5 gives 0.25, and x
  // going from 0 to 8 gives 2.
  float k = span > 0 ? static_cast<float>((time - a.time) / span) : 1.0f;
  return {lerpf(a.value.x, b.value.x, k), lerpf(a.value.y, b.value.y, k),
          lerpf(a.value.z, b.value.z, k), lerpf(a.value.w, b.value.w, k)};
}

void AnimationClip::addTrack(PropertyTrack track) {
  sortKeys(track);
  // Once sorted, the last key is the latest. A length set by setLength, or by reading JSON, is not
  // stretched by later tracks.
  if (!lengthSet_ && !track.keys.empty()) length_ = std::max(length_, track.keys.back().time);
  tracks_.push_back(std::move(track));
}

void AnimationClip::addEvent(AnimationEvent event) {
  if (!lengthSet_) length_ = std::max(length_, event.time);
  // Inserting after events of equal time keeps them in the order they were added, as the stable
  // sort in fromJson does for files.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](double t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(at, std::move(event));
}

std::shared_ptr<AnimationClip> AnimationClip::parse(std::string_view text,
                                                    const std::string& source, std::string* error) {
  json doc;
  if (auto e = parseJson(text, source.empty() ? "(text)" : source, doc)) {
    if (error) *error = e->message();
    return nullptr;
  }
  return fromJson(doc, source, error);
}

// Validates and builds in one pass. A failure at any field unwinds to the catch below, so a
// half-read clip is dropped and the caller gets null; error may itself be null when the message
// isn't wanted.
std::shared_ptr<AnimationClip> AnimationClip::fromJson(const json& doc, const std::string& source,
                                                       std::string* error) {
  try {
    if (!doc.is_object()) fail(source, "(top)", "expected an object, found " + shown(doc));
    // Unknown keys are errors, so a misspelt "lenght" is reported rather than silently leaving the
    // default length.
    checkKeys(doc, {"name", "length", "loop", "tracks", "events"}, source, "");
    auto clip = std::make_shared<AnimationClip>();
    if (auto it = doc.find("name"); it != doc.end()) {
      if (!it->is_string()) fail(source, "name", "expected a string, found " + shown(*it));
      clip->name_ = it->get<std::string>();
    }
    if (auto it = doc.find("loop"); it != doc.end()) {
      if (!it->is_boolean()) fail(source, "loop", "expected true or false, found " + shown(*it));
      clip->loop_ = it->get<bool>();
    }
    // Latest time over all keys and events; it becomes the default length and the lower bound for
    // an explicit one.
    double lastTime = 0;
    if (auto it = doc.find("tracks"); it != doc.end()) {
      if (!it->is_array()) fail(source, "tracks", "expected an array, found " + shown(*it));
      for (size_t i = 0; i < it->size(); ++i) {
        const json& jt = (*it)[i];
        std::string f = fmt::format("tracks[{}]", i);
        if (!jt.is_object()) fail(source, f, "expected an object, found " + shown(jt));
        checkKeys(jt, {"path", "property", "keys"}, source, f);
        PropertyTrack track;
        if (auto p = jt.find("path"); p != jt.end()) {
          if (!p->is_string()) fail(source, f + ".path", "expected a string, found " + shown(*p));
          track.path = p->get<std::string>();
        }
        auto prop = jt.find("property");
        if (prop == jt.end()) fail(source, f + ".property", "missing");
        // The type test has to come first, because get<std::string_view> throws its own exception
        // type on a value that isn't a string. The call also sets the property and axis that
        // readValue needs for the keys.
        if (!prop->is_string() ||
            !parseAnimProperty(prop->get<std::string_view>(), track.property, track.axis))
          fail(source, f + ".property",
               fmt::format(
                   "unknown property {} (position, rotation, scale with an optional .x/.y/.z; "
                   "active, color, alpha)",
                   shown(*prop)));
        auto keys = jt.find("keys");
        // An empty list is refused because sample would return a default value for it, which the
        // animator would then write to the object.
        if (keys == jt.end() || !keys->is_array() || keys->empty())
          fail(source, f + ".keys",
               keys == jt.end() ? "missing" : "expected a non-empty array, found " + shown(*keys));
        for (size_t k = 0; k < keys->size(); ++k) {
          const json& jk = (*keys)[k];
          std::string kf = fmt::format("{}.keys[{}]", f, k);
          if (!jk.is_object())
            fail(source, kf, "expected {\"time\": t, \"value\": v}, found " + shown(jk));
          checkKeys(jk, {"time", "value"}, source, kf);
          if (!jk.contains("time")) fail(source, kf + ".time", "missing");
          if (!jk.contains("value")) fail(source, kf + ".value", "missing");
          Keyframe key;
          key.time = readTime(jk["time"], source, kf + ".time");
          key.value = readValue(track, jk["value"], source, kf + ".value");
          lastTime = std::max(lastTime, key.time);
          track.keys.push_back(key);
        }
        sortKeys(track);
        clip->tracks_.push_back(std::move(track));
      }
    }
    if (auto it = doc.find("events"); it != doc.end()) {
      if (!it->is_array()) fail(source, "events", "expected an array, found " + shown(*it));
      for (size_t i = 0; i < it->size(); ++i) {
        const json& je = (*it)[i];
        std::string f = fmt::format("events[{}]", i);
        if (!je.is_object()) fail(source, f, "expected an object, found " + shown(je));
        checkKeys(je, {"time", "function", "argument"}, source, f);
        AnimationEvent ev;
        if (!je.contains("time")) fail(source, f + ".time", "missing");
        ev.time = readTime(je["time"], source, f + ".time");
        auto fn = je.find("function");
        if (fn == je.end() || !fn->is_string() || fn->get<std::string_view>().empty())
          fail(source, f + ".function",
               fn == je.end() ? "missing" : "expected a method name, found " + shown(*fn));
        ev.function = fn->get<std::string>();
        if (auto a = je.find("argument"); a != je.end()) {
          if (!a->is_string())
            fail(source, f + ".argument", "expected a string, found " + shown(*a));
          ev.argument = a->get<std::string>();
          // Kept apart from the text so that an empty argument still counts as one: the animator
          // uses this flag to choose between a method with a string parameter and one without.
          ev.hasArgument = true;
        }
        lastTime = std::max(lastTime, ev.time);
        clip->events_.push_back(std::move(ev));
      }
      // Events at the same time stay in file order, which is the order they fire in.
      std::stable_sort(
          clip->events_.begin(), clip->events_.end(),
          [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    clip->length_ = lastTime;
    if (auto it = doc.find("length"); it != doc.end()) {
      // A longer length is allowed and holds the last values: with the last key at 2 s, 3 adds a
      // second of hold, while 1.5 is an error. The small margin forgives rounding in decimal
      // times.
      double len = readTime(*it, source, "length");
      // A key or event past the end would never play: the author meant something else.
      if (len + 1e-9 < lastTime)
        fail(source, "length",
             fmt::format("{} is shorter than the last key or event at {}", shown(*it), lastTime));
      clip->length_ = len;
    }
    // Marks the length as fixed even when it was derived, so builder calls on a clip read from
    // JSON don't change it.
    clip->lengthSet_ = true;
    return clip;
  } catch (const ParseError& e) {
    if (error) *error = e.message;
    return nullptr;
  }
}

}  // namespace eng
