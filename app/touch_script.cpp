/*
 * Reads and writes touch recordings, and maps points between the 9:16 layout and a real screen.
 * The first visible character decides how a text is read: an opening brace means JSON, anything
 * else goes to the input module's line parser. Either way the result is built in a local script
 * and moved to the caller only on success, so a failed parse leaves the caller's script as it was.
 * Writing produces JSON that the parser here reads back, with coordinates rounded. The two
 * mappings share one fit and undo each other, apart from float rounding.
 */
#include "app/touch_script.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/platform/guarded_read.h"

namespace app {

namespace {
using json = nlohmann::json;

bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// A missing optional key succeeds and leaves `out` at the caller's default, but a key of the wrong
// type fails even when optional. When the range check fails, `out` already holds the refused
// value.
bool number(const json& e, const char* key, double& out, bool required) {
  auto it = e.find(key);
  if (it == e.end()) return !required;
  if (!it->is_number()) return false;
  out = it->get<double>();
  return std::fabs(out) <= eng::kMaxScriptCoordinate;  // false for NaN too
}

const char* typeName(eng::PointerEvent::Type t) {
  switch (t) {
    case eng::PointerEvent::Type::Press:
      return "press";
    // The parser takes both "drag" and "move" for this type; only "drag" is written.
    case eng::PointerEvent::Type::Move:
      return "drag";
    case eng::PointerEvent::Type::Release:
      return "release";
  }
  return "press";
}

// Whole pixels print without a fraction; others keep one decimal (enough at any 9:16 size).
json coordinate(float v) {
  // 540.02 rounds to 540 and is written as an integer, while 12.34 becomes 12.3.
  double r = std::round(static_cast<double>(v) * 10.0) / 10.0;
  if (r == std::floor(r)) return static_cast<int64_t>(r);
  return r;
}
}  // namespace

bool parseTouchScript(std::string_view text, const std::string& name, TouchScript& out,
                      std::string* error) {
  size_t first = text.find_first_not_of(" \t\r\n");
  // A blank text has no first character and goes to the line parser as well.
  if (first == std::string_view::npos || text[first] != '{') {
    // The line parser fills only the entries, so dt stays at TouchScript's default, and app::run
    // steps by that.
    TouchScript lines;
    std::string lineError;
    if (!eng::Input::parseScript(text, lines.entries, &lineError))
      return fail(error, name + ": " + lineError);
    out = std::move(lines);
    return true;
  }
  json doc;
  if (auto e = eng::parseJson(text, name, doc)) return fail(error, e->message());
  if (!doc.is_object()) return fail(error, name + ": not valid JSON");
  TouchScript s;
  if (doc.contains("dt")) {
    if (!doc["dt"].is_number() || !(doc["dt"].get<double>() > 0) || doc["dt"].get<double>() > 1)
      return fail(error, name + ": field 'dt': value " + eng::boundedDump(doc["dt"]) +
                             ": expected seconds in (0, 1]");
    s.dt = doc["dt"].get<double>();
  }
  if (!doc.contains("events") || !doc["events"].is_array())
    return fail(error, name + ": field 'events': expected an array");
  int index = 0;
  for (const json& e : doc["events"]) {
    // The index counts from 0 and advances before any check, so an error in the third event names
    // "event 2".
    std::string where = name + ": event " + std::to_string(index++);
    if (!e.is_object()) return fail(error, where + ": expected an object");
    eng::ScheduledInput in;
    auto frame = e.find("frame");
    // The tests run in this order because the iterator must be valid before it is read, and the
    // value an integer before it is compared. A frame of 2.0 is refused, since nlohmann parses it
    // as a float.
    if (frame == e.end() || !frame->is_number_integer() || frame->get<int64_t>() < 1)
      return fail(error,
                  where + ": field 'frame': value " +
                      (frame == e.end() ? std::string("missing") : eng::boundedDump(*frame)) +
                      ": expected an integer from 1");
    in.frame = frame->get<int64_t>();
    auto type = e.find("type");
    // A missing type or one that is not a string matches no branch below and ends in the error of
    // the last one.
    std::string t = type != e.end() && type->is_string() ? type->get<std::string>() : "";
    if (t == "press") {
      in.pointer.type = eng::PointerEvent::Type::Press;
    } else if (t == "drag" || t == "move") {
      in.pointer.type = eng::PointerEvent::Type::Move;
    } else if (t == "release") {
      in.pointer.type = eng::PointerEvent::Type::Release;
    } else if (t == "back") {
      in.kind = eng::ScheduledInput::Kind::BackKey;
    } else if (t == "text") {
      in.kind = eng::ScheduledInput::Kind::Text;
      auto value = e.find("text");
      if (value == e.end() || !value->is_string())
        return fail(error, where + ": field 'text': " +
                               (value == e.end() ? std::string("missing") : "not a string") +
                               ": expected the typed text");
      in.text = value->get<std::string>();
    } else {
      return fail(error, where + ": field 'type': value " +
                             (type == e.end() ? std::string("missing") : eng::boundedDump(*type)) +
                             ": expected press, drag, release, back or text");
    }
    // The touch branches set only the pointer's type and rely on `kind` starting out as Pointer.
    // Back and text events skip the coordinates altogether.
    if (in.kind == eng::ScheduledInput::Kind::Pointer) {
      double x = 0, y = 0, pointer = 0;
      if (!number(e, "x", x, true))
        return fail(error, where + ": field 'x': value " +
                               (e.contains("x") ? eng::boundedDump(e["x"]) : "missing") +
                               ": expected a number");
      if (!number(e, "y", y, true))
        return fail(error, where + ": field 'y': value " +
                               (e.contains("y") ? eng::boundedDump(e["y"]) : "missing") +
                               ": expected a number");
      // A missing pointer passes as 0, so this branch is reached only when the key exists. The
      // error text depends on that, because operator[] on a const json must not be given an absent
      // key.
      if (!number(e, "pointer", pointer, false) || pointer < 0 || pointer > 31 ||
          pointer != std::floor(pointer))
        return fail(error, where + ": field 'pointer': value " + eng::boundedDump(e["pointer"]) +
                               ": expected an integer in 0..31");
      in.pointer.position = {static_cast<float>(x), static_cast<float>(y)};
      in.pointer.pointerId = static_cast<int>(pointer);
    }
    s.entries.push_back(in);
  }
  // Replayed in frame order; entries of one frame keep the file's order.
  std::stable_sort(
      s.entries.begin(), s.entries.end(),
      [](const eng::ScheduledInput& a, const eng::ScheduledInput& b) { return a.frame < b.frame; });
  out = std::move(s);
  return true;
}

bool readTouchScript(const std::string& file, TouchScript& out, std::string* error) {
  std::string text;
  if (auto e = eng::readInputFile(file, eng::InputKind::TouchScript, text))
    return fail(error, e->message());
  // The file's path serves as the name that begins each parse error.
  return parseTouchScript(text, file, out, error);
}

std::string formatTouchScript(const TouchScript& script) {
  // One event a line: recorded solutions stay readable and diff well.
  char dt[32];
  // Seven significant digits: 1/60 is written as 0.01666667.
  std::snprintf(dt, sizeof dt, "%.7g", script.dt);
  std::string out = std::string("{\"dt\": ") + dt + ", \"events\": [";
  bool firstEvent = true;
  for (const eng::ScheduledInput& s : script.entries) {
    json e;
    e["frame"] = s.frame;
    if (s.kind == eng::ScheduledInput::Kind::BackKey) {
      e["type"] = "back";
    } else if (s.kind == eng::ScheduledInput::Kind::Text) {
      e["type"] = "text";
      e["text"] = s.text;
    } else {
      e["type"] = typeName(s.pointer.type);
      e["x"] = coordinate(s.pointer.position.x);
      e["y"] = coordinate(s.pointer.position.y);
      // Pointer 0 is left out because the parser assumes it when the key is missing.
      if (s.pointer.pointerId != 0) e["pointer"] = s.pointer.pointerId;
    }
    // nlohmann sorts keys; write them in reading order instead.
    std::string line = "{\"frame\": " + e["frame"].dump() + ", \"type\": " + e["type"].dump();
    if (e.contains("x")) line += ", \"x\": " + e["x"].dump() + ", \"y\": " + e["y"].dump();
    if (e.contains("pointer")) line += ", \"pointer\": " + e["pointer"].dump();
    // Invalid UTF-8 in typed text is written as replacement characters; with dump's default
    // handler it would throw and lose the recording.
    if (e.contains("text"))
      line += ", \"text\": " + e["text"].dump(-1, ' ', false, json::error_handler_t::replace);
    line += "}";
    out += (firstEvent ? "\n  " : ",\n  ") + line;
    firstEvent = false;
  }
  // Separators go before each event, so the last has no trailing comma, and a script without
  // events closes its array on the same line.
  out += firstEvent ? "]}\n" : "\n]}\n";
  return out;
}

bool writeTouchScript(const std::string& file, const TouchScript& script, std::string* error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << formatTouchScript(script);
  // The stream remembers earlier failures, so this one test also catches a file that could not be
  // opened.
  if (!out.flush()) return fail(error, file + ": cannot be written");
  return true;
}

namespace {

// The layout's place on the screen: the largest centred 9:16 rectangle, which is where the
// fitted level camera shows the level's design area.
struct LayoutFit {
  float scale, x0, y0;
};

LayoutFit layoutFit(eng::Vec2 screen) {
  // The tighter side sets the scale. A screen 1.5 times as wide and twice as high as the layout
  // gives scale 1.5, x0 = 0, and y0 = a quarter of the layout's height.
  float s = std::min(screen.x / kLayoutSize.x, screen.y / kLayoutSize.y);
  // A screen with no width or height gets scale 1 at the origin, which keeps screenToLayout from
  // dividing by zero.
  if (!(s > 0)) return {1, 0, 0};
  return {s, (screen.x - kLayoutSize.x * s) * 0.5f, (screen.y - kLayoutSize.y * s) * 0.5f};
}

}  // namespace

eng::Vec2 layoutToScreen(eng::Vec2 p, eng::Vec2 screen) {
  LayoutFit f = layoutFit(screen);
  return {f.x0 + p.x * f.scale, f.y0 + p.y * f.scale};
}

// Nothing is clamped: a point in the margin beside the layout comes out negative or beyond
// kLayoutSize.
eng::Vec2 screenToLayout(eng::Vec2 p, eng::Vec2 screen) {
  LayoutFit f = layoutFit(screen);
  return {(p.x - f.x0) / f.scale, (p.y - f.y0) / f.scale};
}

}  // namespace app
