#include "engine/platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/platform/guarded_read.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"

namespace eng {

Input::Input(Window* window) : window_(window) {
  // SDL starts desktop windows with text input on; fields turn it on when selected.
  if (window_) SDL_StopTextInput();
}

bool Input::isPointerDown(int pointerId) const {
  return std::find(down_.begin(), down_.end(), pointerId) != down_.end();
}

// Lets through a well-formed sequence per pointer: one press, then moves, then one release. What
// is dropped here reaches neither the event lists nor the recording, though a hover of pointer 0
// still updates the position.
void Input::deliver(const PointerEvent& e) {
  auto it = std::find(down_.begin(), down_.end(), e.pointerId);
  switch (e.type) {
    case PointerEvent::Type::Press:
      // A second press of a pointer already down, or a second finger with multi-touch off,
      // would leave the UI with a press it never sees released.
      if (it != down_.end() || (!multiTouch_ && !down_.empty())) return;
      down_.push_back(e.pointerId);
      break;
    case PointerEvent::Type::Move:
      if (it == down_.end()) {
        if (e.pointerId == 0) pointerPosition_ = e.position;  // mouse hover
        return;
      }
      break;
    case PointerEvent::Type::Release:
      if (it == down_.end()) return;
      down_.erase(it);
      break;
  }
  pointerPosition_ = e.position;
  events_.push_back(e);
  // The same event again in the list shared with text, which keeps the order between the two
  // kinds.
  frameEvents_.push_back({InputEvent::Kind::Pointer, e, {}});
  if (recording_) {
    ScheduledInput s{frame_, ScheduledInput::Kind::Pointer, e};
    // Stores the position the record placer gives and marks it with layout, so that a replay asks
    // placer_ for the actual point.
    if (recordPlacer_) {
      s.pointer.position = recordPlacer_(e);
      s.layout = true;
    }
    recorded_.push_back(std::move(s));
  }
}

void Input::deliverText(TextEvent e) {
  if (!textInput_) return;
  if (strayCommitUntil_ >= 0) {
    const bool stray = now_ <= strayCommitUntil_ && e.type == TextEvent::Type::Text;
    // An emptied composition may come with the commit, as the input method lets go of it;
    // anything else closes the window: the input method has moved on to the new field.
    const bool lettingGo = e.type == TextEvent::Type::Editing && e.text.empty();
    if (!lettingGo || stray) strayCommitUntil_ = -1;
    if (stray) {
      logInfo("input: dropped an input method's late commit of an edit that had ended");
      return;
    }
  }
  if (e.type == TextEvent::Type::Editing)
    composing_ = !e.text.empty();
  else if (e.type == TextEvent::Type::Text)
    composing_ = false;
  textEvents_.push_back(e);
  frameEvents_.push_back({InputEvent::Kind::Text, {}, std::move(e)});
}

void Input::releaseAll() {
  // A copy, since deliver erases from down_ during the loop. The fingers are forgotten too, so a
  // later motion or up of one finds no slot and is ignored.
  const std::vector<int> down = down_;
  for (int id : down) deliver({PointerEvent::Type::Release, id, pointerPosition_});
  fingers_.clear();
  mouseDown_ = false;
}

void Input::pressBack() {
  // Counts once per frame, from whichever source; processInput clears the flag.
  if (backDown_) return;
  backDown_ = true;
  if (recording_) recorded_.push_back({frame_, ScheduledInput::Kind::BackKey, {}});
}

void Input::processInput(Engine& engine) {
  frame_ = engine.time().frameCount();
  now_ = engine.time().realTicks();
  events_.clear();
  textEvents_.clear();
  frameEvents_.clear();
  backDown_ = false;

  if (window_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleSdlEvent(engine, e);
  }

  for (; nextScheduled_ < scheduled_.size() && scheduled_[nextScheduled_].frame <= frame_;
       ++nextScheduled_) {
    const ScheduledInput& s = scheduled_[nextScheduled_];
    if (s.kind == ScheduledInput::Kind::BackKey)
      pressBack();
    else if (s.kind == ScheduledInput::Kind::Text)
      deliverText({TextEvent::Type::Text, s.text});
    else if (s.layout && placer_)
      deliver({s.pointer.type, s.pointer.pointerId, placer_(s.pointer)});
    else
      deliver(s.pointer);
  }
  if (nextScheduled_ == scheduled_.size()) {
    scheduled_.clear();
    nextScheduled_ = 0;
  }

  for (InputEvent& e : injected_) {
    if (e.kind == InputEvent::Kind::Pointer)
      deliver(e.pointer);
    else
      deliverText(std::move(e.text));
  }
  injected_.clear();
  if (injectedBack_) pressBack();
  injectedBack_ = false;
}

void Input::startTextInput(const Rect& area) {
  textInput_ = true;
  if (window_) {
    // An empty area leaves the SDL rectangle as it was and still turns text input on.
    if (area.width > 0 && area.height > 0) {
      // SDL wants window units with y down.
      Vec2 px = window_->drawableSize(), wu = window_->windowSize();
      float sx = px.x > 0 ? wu.x / px.x : 1, sy = px.y > 0 ? wu.y / px.y : 1;
      // The top edge is worked out from a bottom-left origin: with 200 pixels on 100 window units,
      // y 40 and height 20 give (200 - 40 - 20) * 0.5 = 70.
      SDL_Rect r{static_cast<int>(area.x * sx),
                 static_cast<int>((px.y - area.y - area.height) * sy),
                 static_cast<int>(area.width * sx), static_cast<int>(area.height * sy)};
      SDL_SetTextInputRect(&r);
    }
    SDL_StartTextInput();
  }
}

void Input::stopTextInput() {
  if (textInput_ && composing_) strayCommitUntil_ = now_ + kStrayCommitTicks;
  composing_ = false;
  textInput_ = false;
  if (window_) SDL_StopTextInput();
}

void Input::injectPress(Vec2 p, int id) {
  injected_.push_back({InputEvent::Kind::Pointer, {PointerEvent::Type::Press, id, p}, {}});
}
void Input::injectMove(Vec2 p, int id) {
  injected_.push_back({InputEvent::Kind::Pointer, {PointerEvent::Type::Move, id, p}, {}});
}
void Input::injectRelease(Vec2 p, int id) {
  injected_.push_back({InputEvent::Kind::Pointer, {PointerEvent::Type::Release, id, p}, {}});
}

// Searches from nextScheduled_ on, so the new entry never lands among those already delivered; one
// for a past frame comes out in the next processInput. With 3, 5 and 8 waiting, another 5 goes
// between 5 and 8.
void Input::schedule(const ScheduledInput& entry) {
  // Kept sorted by frame; entries of one frame keep the order they were given in.
  auto pos = std::upper_bound(
      scheduled_.begin() + static_cast<std::ptrdiff_t>(nextScheduled_), scheduled_.end(), entry,
      [](const ScheduledInput& a, const ScheduledInput& b) { return a.frame < b.frame; });
  scheduled_.insert(pos, entry);
}

void Input::schedule(const std::vector<ScheduledInput>& entries) {
  for (const auto& e : entries) schedule(e);
}

// The caller checks window_ first. A window of 100 units with 200 pixels turns (10, 30) into (20,
// 200 - 60 = 140). A zero window size falls back to a scale of 1.
Vec2 Input::fromWindow(float x, float y) const {
  Vec2 px = window_->drawableSize(), wu = window_->windowSize();
  float sx = wu.x > 0 ? px.x / wu.x : 1, sy = wu.y > 0 ? px.y / wu.y : 1;
  return {x * sx, px.y - y * sy};
}

// SDL gives finger positions from 0 to 1 with y down: ny 0.25 on 200 pixels is 150.
Vec2 Input::fromTouch(float nx, float ny) const {
  Vec2 px = window_->drawableSize();
  return {nx * px.x, (1.0f - ny) * px.y};
}

int Input::fingerSlot(int64_t fingerId, bool create) {
  for (const Finger& f : fingers_)
    if (f.id == fingerId) return f.slot;
  if (!create) return -1;
  // Fingers take the lowest number no pointer holds (the mouse, when pressed, holds 0).
  int slot = 0;
  // Both tests are needed: a finger whose press was refused holds its number without being in
  // down_. With the mouse pressed the first finger gets 1, the next 2.
  while (isPointerDown(slot) || std::any_of(fingers_.begin(), fingers_.end(),
                                            [&](const Finger& f) { return f.slot == slot; }))
    ++slot;
  fingers_.push_back({fingerId, slot});
  return slot;
}

// Returns true when the event was taken as input or as a quit request; processInput ignores the
// result.
bool Input::handleSdlEvent(Engine& engine, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      requestQuit();
      return true;
    case SDL_WINDOWEVENT:
      if (window_ && window_->handleEvent(e)) {
        // A press held while the window goes away never sees its release: end it here, so
        // no target stays captured.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || window_->minimized()) releaseAll();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          engine.setApplicationFocus(true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          engine.setApplicationFocus(false);
        else
          engine.setApplicationPaused(window_->minimized());
      }
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      engine.setApplicationPaused(true);
      return false;
    case SDL_APP_DIDENTERFOREGROUND:
      engine.setApplicationPaused(false);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as finger events; SDL's mouse copies of them would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !window_)
        return false;
      mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
      deliver({mouseDown_ ? PointerEvent::Type::Press : PointerEvent::Type::Release, 0,
               fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !window_) return false;
      deliver({PointerEvent::Type::Move, 0,
               fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!window_) return false;
      const bool downEvent = e.type == SDL_FINGERDOWN;
      int slot = fingerSlot(e.tfinger.fingerId, downEvent);
      if (slot < 0) return false;
      PointerEvent::Type t = downEvent                ? PointerEvent::Type::Press
                             : e.type == SDL_FINGERUP ? PointerEvent::Type::Release
                                                      : PointerEvent::Type::Move;
      deliver({t, slot, fromTouch(e.tfinger.x, e.tfinger.y)});
      if (e.type == SDL_FINGERUP)
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                      [&](const Finger& f) { return f.id == e.tfinger.fingerId; }),
                       fingers_.end());
      return true;
    }
    case SDL_KEYDOWN: {
      const SDL_Keycode k = e.key.keysym.sym;
      // Checked before the text keys, so back works while a field is being edited; a held key
      // counts once.
      if ((k == SDLK_ESCAPE || k == SDLK_AC_BACK) && !e.key.repeat) {
        pressBack();
        return true;
      }
      // Key repeats pass here, so holding Backspace keeps sending its event.
      if (!textInput_) return false;
      TextEvent::Type t;
      switch (k) {
        case SDLK_BACKSPACE:
          t = TextEvent::Type::Backspace;
          break;
        case SDLK_DELETE:
          t = TextEvent::Type::Delete;
          break;
        case SDLK_LEFT:
          t = TextEvent::Type::Left;
          break;
        case SDLK_RIGHT:
          t = TextEvent::Type::Right;
          break;
        case SDLK_HOME:
          t = TextEvent::Type::Home;
          break;
        case SDLK_END:
          t = TextEvent::Type::End;
          break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          t = TextEvent::Type::Submit;
          break;
        default:
          return false;
      }
      deliverText({t, {}});
      return true;
    }
    case SDL_TEXTINPUT:
      if (!textInput_) return false;
      deliverText({TextEvent::Type::Text, e.text.text});
      return true;
    case SDL_TEXTEDITING:
      if (!textInput_) return false;
      deliverText({TextEvent::Type::Editing, e.edit.text});
      return true;
    default:
      return false;
  }
}

namespace {

// The whole word must be a number: "12x" fails, and so does "+5", as from_chars takes no plus
// sign. The result does not depend on the locale.
bool parseFloat(std::string_view s, float& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool parseInt(std::string_view s, int64_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The pieces point into line, so they live no longer than its text. \r counts as a space, which
// lets scripts with CRLF line ends through.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

// Reads one entry per line, then sorts. out is replaced only when every line was good, and error
// is written only on failure.
bool Input::parseScript(std::string_view text, std::vector<ScheduledInput>& out,
                        std::string* error) {
  std::vector<ScheduledInput> entries;
  int lineNo = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    auto w = words(line);
    // Skipped lines still count, so the number in an error matches the one an editor shows.
    if (w.empty() || w[0][0] == '#') continue;
    auto fail = [&](const char* why) {
      if (error) *error = "line " + std::to_string(lineNo) + ": " + why + ": " + boundedQuote(line);
      return false;
    };
    ScheduledInput s;
    // Frames count from 1, as in recordings; the JSON form has the same rule.
    if (!parseInt(w[0], s.frame) || s.frame < 1) return fail("bad frame number");
    if (w.size() == 2 && w[1] == "back") {
      s.kind = ScheduledInput::Kind::BackKey;
    } else {
      if (w.size() != 4 && w.size() != 5)
        return fail("expected FRAME press|move|release X Y [POINTER]");
      if (w[1] == "press")
        s.pointer.type = PointerEvent::Type::Press;
      else if (w[1] == "move")
        s.pointer.type = PointerEvent::Type::Move;
      else if (w[1] == "release")
        s.pointer.type = PointerEvent::Type::Release;
      else
        return fail("unknown event");
      // The limits are tested as "not within" so that NaN, which from_chars accepts, fails too.
      if (!parseFloat(w[2], s.pointer.position.x) || !parseFloat(w[3], s.pointer.position.y) ||
          !(std::fabs(s.pointer.position.x) <= kMaxScriptCoordinate) ||
          !(std::fabs(s.pointer.position.y) <= kMaxScriptCoordinate))
        return fail("bad position");
      int64_t id = 0;
      if (w.size() == 5 && (!parseInt(w[4], id) || id < 0 || id > 31))
        return fail("bad pointer id");
      s.pointer.pointerId = static_cast<int>(id);
    }
    entries.push_back(s);
    if (end == text.size()) break;
  }
  // Stable, so a press and a release given for the same frame keep their order.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const ScheduledInput& a, const ScheduledInput& b) { return a.frame < b.frame; });
  out = std::move(entries);
  return true;
}

std::string Input::formatScript(const std::vector<ScheduledInput>& entries) {
  std::string out;
  // The longest line takes 74 bytes: 20 for the frame, 7 for "release", 15 for each coordinate, 11
  // for the pointer, plus four spaces, the newline and the terminating zero.
  char buf[96];
  for (const auto& s : entries) {
    if (s.kind == ScheduledInput::Kind::BackKey) {
      std::snprintf(buf, sizeof buf, "%lld back\n", static_cast<long long>(s.frame));
    } else {
      const char* t = s.pointer.type == PointerEvent::Type::Press  ? "press"
                      : s.pointer.type == PointerEvent::Type::Move ? "move"
                                                                   : "release";
      // %.9g keeps every float exactly, so a replay sees the recorded positions.
      if (s.pointer.pointerId == 0)
        std::snprintf(buf, sizeof buf, "%lld %s %.9g %.9g\n", static_cast<long long>(s.frame), t,
                      s.pointer.position.x, s.pointer.position.y);
      else
        std::snprintf(buf, sizeof buf, "%lld %s %.9g %.9g %d\n", static_cast<long long>(s.frame), t,
                      s.pointer.position.x, s.pointer.position.y, s.pointer.pointerId);
    }
    out += buf;
  }
  return out;
}

// From frame 10 with 2 move frames: press at 10, moves at 11 (halfway) and 12 (at the end),
// release at 13. With no move frames the release comes at 11, so press and release never share a
// frame.
std::vector<ScheduledInput> Input::dragScript(int64_t frame, Vec2 from, Vec2 to, int moveFrames,
                                              int pointerId) {
  std::vector<ScheduledInput> out;
  out.push_back(
      {frame, ScheduledInput::Kind::Pointer, {PointerEvent::Type::Press, pointerId, from}});
  // A negative count becomes 0, which skips the loop and with it the division by moveFrames.
  moveFrames = std::max(0, moveFrames);
  for (int i = 1; i <= moveFrames; ++i) {
    float t = static_cast<float>(i) / moveFrames;
    out.push_back({frame + i,
                   ScheduledInput::Kind::Pointer,
                   {PointerEvent::Type::Move, pointerId, from + (to - from) * t}});
  }
  out.push_back({frame + moveFrames + 1,
                 ScheduledInput::Kind::Pointer,
                 {PointerEvent::Type::Release, pointerId, to}});
  return out;
}

}  // namespace eng
