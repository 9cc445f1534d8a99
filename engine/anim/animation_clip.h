#pragma once
// An animation clip as data: keyframed property tracks on objects below the animator (by
// path), a length in seconds, a loop flag and events that call a method by name at a time.
// Clips are immutable once read and shared between animators.
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class AnimProperty { Position, Rotation, Scale, Active, Color, Alpha };

// One key: up to four floats (xyz of a vector, rgba of a colour, or one value in x).
struct Keyframe {
  double time = 0;  // seconds
  Vec4 value;
};

struct PropertyTrack {
  // Names below the animator's object joined by '/'; empty means the object itself.
  std::string path;
  AnimProperty property = AnimProperty::Position;
  // For vector properties: -1 drives all three axes, 0..2 one axis ("position.x").
  int axis = -1;
  std::vector<Keyframe> keys;  // ascending time

  // Linear between keys, held before the first and after the last; "active" steps.
  Vec4 sample(double time) const;
  // How many floats a key holds for this track.
  int width() const;
};

struct AnimationEvent {
  double time = 0;  // seconds
  std::string function;
  std::string argument;
  bool hasArgument = false;
};

class AnimationClip {
 public:
  // Reads a clip from its JSON text. `source` names the file in errors. On error returns
  // null and sets `error` to a line naming the source, the field and the value.
  static std::shared_ptr<AnimationClip> parse(std::string_view json, const std::string& source,
                                              std::string* error);
  // The same from an already-parsed value (controllers may hold clips inline).
  static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& value,
                                                 const std::string& source, std::string* error);

  const std::string& name() const { return name_; }
  // Seconds; the "length" field, or the time of the last key or event.
  double length() const { return length_; }
  bool loop() const { return loop_; }
  const std::vector<PropertyTrack>& tracks() const { return tracks_; }
  const std::vector<AnimationEvent>& events() const { return events_; }  // ascending time

  // Builders for code-made clips (tests, generated content).
  void setName(std::string n) { name_ = std::move(n); }
  // Without a length set, a code-made clip lasts until its last key or event.
  void setLength(double seconds) {
    length_ = seconds;
    lengthSet_ = true;
  }
  void setLoop(bool loop) { loop_ = loop; }
  void addTrack(PropertyTrack track);
  void addEvent(AnimationEvent event);

 private:
  std::string name_;
  double length_ = 0;
  bool loop_ = false;
  bool lengthSet_ = false;
  std::vector<PropertyTrack> tracks_;
  std::vector<AnimationEvent> events_;
};

// "position", "rotation.z", "alpha", ...; false when unknown.
bool parseAnimProperty(std::string_view name, AnimProperty& property, int& axis);
// The track's property as its file names it.
std::string animPropertyName(const PropertyTrack& track);

}  // namespace eng
