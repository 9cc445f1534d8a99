#pragma once
// Raw input of a frame: pointer presses, moves and releases (mouse, or touch where SDL gives
// it), the back key, and keyboard text for the UI's text fields. The UI event system turns
// the pointer events into press, drag and release of its targets; game code reads the
// pointer position and the back key here.
//
// Positions are screen pixels: origin at the bottom-left, y up (Renderer::screenSize()).
// Events come from the window's SDL event pump, from scheduled entries (recorded touch
// scripts) and from injection (tests), in that order within a frame; each source keeps the
// order its events happened in, pointer and text alike, so text typed before a tap reaches
// the field that had focus when it was typed. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

union SDL_Event;

namespace eng {

class Window;

struct PointerEvent {
  enum class Type : uint8_t { Press, Move, Release };
  Type type = Type::Press;
  // 0 for the mouse and the first finger; further fingers take the next free numbers.
  int pointerId = 0;
  Vec2 position;
};

// Keyboard text while text input is on (Input::startTextInput).
struct TextEvent {
  enum class Type : uint8_t {
    Text,     // committed UTF-8 text (typed, or chosen in an input method: Chinese)
    Editing,  // an input method's composition in progress (replaces the previous one)
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    Submit,  // Enter
  };
  Type type = Type::Text;
  std::string text;
};

// One event of a frame, pointer or text (Kind says which field holds it).
struct InputEvent {
  enum class Kind : uint8_t { Pointer, Text } kind = Kind::Pointer;
  PointerEvent pointer;
  TextEvent text;
};

// One entry of a touch script: what happens at which frame (Time::frameCount()).
// Scripted positions are pixels; anything farther out than this is a broken script.
inline constexpr float kMaxScriptCoordinate = 1e6f;

struct ScheduledInput {
  int64_t frame = 0;
  enum class Kind : uint8_t { Pointer, BackKey, Text } kind = Kind::Pointer;
  PointerEvent pointer;
  std::string text = {};  // Text: committed as typed text, for the focused text field
  // The position is in a script's layout, put on the screen by the placer when delivered.
  bool layout = false;
};

class Input : public EngineModule {
 public:
  // Without a window only injected and scheduled input arrives (headless runs).
  explicit Input(Window* window = nullptr);

  void processInput(Engine& engine) override;

  // --- Pointer ---
  // This frame's pointer events in the order they happened. Moves are reported only for
  // pointers that are down.
  const std::vector<PointerEvent>& pointerEvents() const { return events_; }
  // This frame's pointer and text events together, in the order they happened.
  const std::vector<InputEvent>& frameEvents() const { return frameEvents_; }
  // Where the pointer is: the last event's position (or the mouse's hover position). The UI
  // event system sets it to the event it is handling, so handlers read that event's position.
  Vec2 pointerPosition() const { return pointerPosition_; }
  void setPointerPosition(Vec2 p) { pointerPosition_ = p; }
  // Pointers down at the end of this frame's events.
  int pointersDown() const { return static_cast<int>(down_.size()); }
  bool isPointerDown(int pointerId = 0) const;

  // Off: only one finger at a time produces events (the first down; others are ignored
  // until it lifts). On by default.
  bool multiTouchEnabled() const { return multiTouch_; }
  void setMultiTouchEnabled(bool on) { multiTouch_ = on; }

  // --- Keys ---
  // The back key (Escape, or a phone's back button) went down this frame.
  bool backKeyDown() const { return backDown_; }
  // Takes this frame's back key, so later readers see none (a full-screen ad took it).
  void consumeBackKey() { backDown_ = false; }

  // --- Text ---
  // Text events flow only while on; `area` (screen pixels) tells input methods where the
  // field is. An input method may still commit the composition it held when text input went
  // off after the next field turned it on again: that commit, the first text to come within
  // kStrayCommitTicks unless the new field's own composing or keys come first, is dropped, as
  // the field that ended its edit dropped the composition.
  static constexpr Ticks kStrayCommitTicks = kTicksPerSecond / 2;
  void startTextInput(const Rect& area = {});
  void stopTextInput();
  bool textInputActive() const { return textInput_; }
  const std::vector<TextEvent>& textEvents() const { return textEvents_; }

  // --- Injection (tests, scripts): delivered in the next frame's events ---
  void injectPress(Vec2 position, int pointerId = 0);
  void injectMove(Vec2 position, int pointerId = 0);
  void injectRelease(Vec2 position, int pointerId = 0);
  void injectBackKey() { injectedBack_ = true; }
  // Delivered only while text input is on, like typed text.
  void injectText(TextEvent e) { injected_.push_back({InputEvent::Kind::Text, {}, std::move(e)}); }
  // Scheduled input is delivered in the frame whose frameCount() equals its frame (or the
  // first frame after it, if that one has passed).
  void schedule(const ScheduledInput& entry);
  void schedule(const std::vector<ScheduledInput>& entries);
  size_t scheduledPending() const { return scheduled_.size() - nextScheduled_; }
  // Puts scheduled positions given in a layout (ScheduledInput::layout) on the screen in the
  // frame they are delivered, when what is on the screen then is known. Without one they are
  // used as they are.
  using Placer = std::function<Vec2(const PointerEvent&)>;
  void setPlacer(Placer placer) { placer_ = std::move(placer); }

  // --- Recording: every pointer event and back key of each frame, as script entries ---
  void setRecording(bool on) { recording_ = on; }
  // Puts recorded positions into a script's layout as they are recorded, while what is on the
  // screen is known (they are then marked ScheduledInput::layout).
  void setRecordPlacer(Placer placer) { recordPlacer_ = std::move(placer); }
  const std::vector<ScheduledInput>& recorded() const { return recorded_; }

  // A touch script: one entry per line, "FRAME press|move|release X Y [POINTER]" or
  // "FRAME back"; blank lines and lines starting with '#' are skipped. False with `error`
  // naming the line when one is malformed (nothing is returned then).
  static bool parseScript(std::string_view text, std::vector<ScheduledInput>& out,
                          std::string* error = nullptr);
  static std::string formatScript(const std::vector<ScheduledInput>& entries);
  // A press at `from` in `frame`, moves on the straight line to `to` over `moveFrames`
  // frames, and the release at `to` one frame after the last move.
  static std::vector<ScheduledInput> dragScript(int64_t frame, Vec2 from, Vec2 to, int moveFrames,
                                                int pointerId = 0);

  // Handles one SDL event (the pump calls it; tests may too). True when it was input.
  bool handleSdlEvent(Engine& engine, const SDL_Event& e);

 private:
  void deliver(const PointerEvent& e);
  void deliverText(TextEvent e);
  void pressBack();
  void releaseAll();
  Vec2 fromWindow(float x, float y) const;
  Vec2 fromTouch(float nx, float ny) const;
  int fingerSlot(int64_t fingerId, bool create);

  Window* window_;
  std::vector<PointerEvent> events_;
  std::vector<TextEvent> textEvents_;
  std::vector<InputEvent> frameEvents_;
  std::vector<int> down_;
  Vec2 pointerPosition_;
  bool multiTouch_ = true;
  bool backDown_ = false;
  bool textInput_ = false;
  bool mouseDown_ = false;

  struct Finger {
    int64_t id;
    int slot;
  };
  std::vector<Finger> fingers_;

  std::vector<InputEvent> injected_;
  bool injectedBack_ = false;
  std::vector<ScheduledInput> scheduled_;
  size_t nextScheduled_ = 0;
  Placer placer_;
  Placer recordPlacer_;
  bool recording_ = false;
  std::vector<ScheduledInput> recorded_;
  int64_t frame_ = 0;
  Ticks now_ = 0;  // real ticks of the frame being read
  bool composing_ = false;
  Ticks strayCommitUntil_ = -1;
};

}  // namespace eng
