/*
 * Drives an Input module through whole engine frames and checks which events, positions and flags
 * each frame exposes. Events enter by three routes: direct injection, a frame-numbered script, and
 * SDL's own queue when a window is present. Whatever the route, nothing shows until engine.step()
 * runs, and the event lists then hold that frame's events alone, while held pointers persist
 * between frames. The script tests also take recorded input through text and back. The window
 * tests run on SDL's offscreen driver, so the sizes and coordinates they compare are fixed.
 */
#include "engine/platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"

namespace eng {
namespace {

using T = PointerEvent::Type;

// Reduces a frame's pointer events to their kinds, so that a test can compare a whole sequence at
// once; positions and pointer ids are checked separately where they matter.
std::vector<T> types(const Input& in) {
  std::vector<T> out;
  for (const auto& e : in.pointerEvents()) out.push_back(e.type);
  return out;
}

class InputTest : public ::testing::Test {
 protected:
  // The engine takes ownership of the module through the unique_ptr, and the raw pointer kept here
  // merely observes it, so it is valid for as long as the engine lives.
  InputTest() { input = engine.addModule(std::make_unique<Input>()); }
  Engine engine;
  Input* input;
};

TEST_F(InputTest, InjectedEventsArriveInTheNextFrameOnly) {
  input->injectPress({10, 20});
  input->injectMove({15, 25});
  // Injection only queues: a test that read the events before calling step() would find nothing.
  EXPECT_TRUE(input->pointerEvents().empty());
  engine.step();
  EXPECT_EQ(types(*input), (std::vector<T>{T::Press, T::Move}));
  EXPECT_EQ(input->pointerPosition(), Vec2(15, 25));
  EXPECT_TRUE(input->isPointerDown());
  // A step with nothing queued empties the event list, yet the pointer still counts as down,
  // because that is state which lasts until a release and not an event of the frame.
  engine.step();
  EXPECT_TRUE(input->pointerEvents().empty());
  EXPECT_TRUE(input->isPointerDown());
  input->injectRelease({30, 40});
  engine.step();
  EXPECT_EQ(types(*input), (std::vector<T>{T::Release}));
  EXPECT_EQ(input->pointersDown(), 0);
  // The UI sets the position to the event it handles.
  input->setPointerPosition({1, 2});
  EXPECT_EQ(input->pointerPosition(), Vec2(1, 2));
}

TEST_F(InputTest, EventsOfPointersThatAreNotDownAreDropped) {
  input->injectMove({5, 5});     // hover: moves the position, no event
  input->injectRelease({5, 5});  // never pressed
  // The order matters: this press is accepted because pointer 0 is up, and the next one is dropped
  // because this one is already holding it. One event at (1, 1) is therefore left out of the four
  // calls.
  input->injectPress({1, 1});
  input->injectPress({2, 2});  // already down
  engine.step();
  EXPECT_EQ(types(*input), (std::vector<T>{T::Press}));
  EXPECT_EQ(input->pointerEvents()[0].position, Vec2(1, 1));
}

TEST_F(InputTest, MultiTouchSwitchKeepsOneFingerAtATime) {
  input->injectPress({1, 1}, 0);
  input->injectPress({2, 2}, 1);
  engine.step();
  EXPECT_EQ(input->pointersDown(), 2);
  // Both fingers are lifted before the switch is turned off, so the second half starts with no
  // pointer held and its result depends on the new presses alone.
  input->injectRelease({1, 1}, 0);
  input->injectRelease({2, 2}, 1);
  engine.step();

  input->setMultiTouchEnabled(false);
  input->injectPress({1, 1}, 0);
  input->injectPress({2, 2}, 1);
  // Finger 1's press was refused while finger 0 was down, so its move and release belong to a
  // pointer that is not down and are dropped as well. One event is left of the four.
  input->injectMove({3, 3}, 1);
  input->injectRelease({3, 3}, 1);
  engine.step();
  ASSERT_EQ(input->pointerEvents().size(), 1u);
  EXPECT_EQ(input->pointerEvents()[0].pointerId, 0);
  input->injectRelease({1, 1}, 0);
  input->injectPress({4, 4}, 1);  // the first finger lifted: a new one may press
  // The release and the new press share a frame, so the one-finger rule has to be applied event by
  // event in queue order; judging by the state at the start of the frame would refuse finger 1.
  engine.step();
  EXPECT_EQ(types(*input), (std::vector<T>{T::Release, T::Press}));
}

TEST_F(InputTest, BackKeyIsDownForOneFrame) {
  input->injectBackKey();
  engine.step();
  // The flag needs no matching release: the following step clears it by itself.
  EXPECT_TRUE(input->backKeyDown());
  engine.step();
  EXPECT_FALSE(input->backKeyDown());
}

TEST_F(InputTest, TextFlowsOnlyWhileTextInputIsOn) {
  input->injectText({TextEvent::Type::Text, "a"});
  engine.step();
  // Text that arrives while text input is off is discarded and not held back: the later count of
  // two shows that this "a" does not reappear once input is started.
  EXPECT_TRUE(input->textEvents().empty());
  input->startTextInput();
  input->injectText({TextEvent::Type::Text, "你好"});
  input->injectText({TextEvent::Type::Backspace, ""});
  engine.step();
  ASSERT_EQ(input->textEvents().size(), 2u);
  EXPECT_EQ(input->textEvents()[0].text, "你好");
  EXPECT_EQ(input->textEvents()[1].type, TextEvent::Type::Backspace);
  input->stopTextInput();
  // Stopping takes effect at once, with no step in between.
  EXPECT_FALSE(input->textInputActive());
}

// Each source keeps its own order, pointer and text alike, so the UI can route text to the
// field focused when it was typed. Within a frame the sources come pump, script, injection.
TEST_F(InputTest, FrameEventsKeepTheOrderTheyHappenedIn) {
  // Without this every text entry below would be dropped and only the pointer events would remain.
  input->startTextInput();
  ScheduledInput text{1, ScheduledInput::Kind::Text, {}, "张"};
  ScheduledInput press{1, ScheduledInput::Kind::Pointer, {T::Press, 0, {5, 5}}};
  // All three entries carry frame 1, so nothing but their place in the list orders them; sorting
  // by frame must leave equal frames as they were given.
  input->schedule({text, press, text});
  input->injectText({TextEvent::Type::Text, "a"});
  // This release is valid only because the scripted press is handled earlier in the same frame; if
  // injected events came before the script, it would be dropped.
  input->injectRelease({5, 5});
  input->injectText({TextEvent::Type::Backspace, ""});
  engine.step();
  std::vector<std::string> seen;
  for (const InputEvent& e : input->frameEvents())
    seen.push_back(e.kind == InputEvent::Kind::Text ? "text " + e.text.text
                   : e.pointer.type == T::Press     ? "press"
                                                    : "release");
  // The last entry is the backspace, whose text is empty, so it prints as "text " and needs the
  // type check that follows to tell it from typed text.
  EXPECT_EQ(seen, (std::vector<std::string>{"text 张", "press", "text 张", "text a", "release",
                                            "text "}));
  EXPECT_EQ(input->frameEvents().back().text.type, TextEvent::Type::Backspace);
  // The per-kind lists are views of the same frame: two scripted texts, "a" and the backspace make
  // four, and the press and release make two.
  EXPECT_EQ(input->textEvents().size(), 4u);
  EXPECT_EQ(input->pointerEvents().size(), 2u);
}

TEST_F(InputTest, ScheduledScriptPlaysAtItsFramesAndRecordsTheSame) {
  // The drag presses at frame 3, moves at frames 4 and 5, and releases at frame 6. Two moves split
  // the path into halves, so the first lands on (150, 200) and the second on the end point (200,
  // 300).
  auto drag = Input::dragScript(3, {100, 100}, {200, 300}, 2);
  ASSERT_EQ(drag.size(), 4u);
  EXPECT_EQ(drag[2].pointer.position, Vec2(200, 300));
  EXPECT_EQ(drag[3].frame, 6);
  input->schedule(drag);
  // A second call adds to what is pending and does not replace it, so the back key joins the drag
  // at frame 5.
  input->schedule({5, ScheduledInput::Kind::BackKey, {}});
  input->setRecording(true);
  std::vector<std::vector<T>> seen;
  // Frames count from 1, so seen[0] belongs to frame 1 and the press of frame 3 is found at
  // seen[2]. The seventh step shows that nothing follows the release.
  for (int i = 0; i < 7; ++i) {
    engine.step();
    seen.push_back(types(*input));
    EXPECT_EQ(input->backKeyDown(), engine.time().frameCount() == 5);
  }
  EXPECT_EQ(seen, (std::vector<std::vector<T>>{
                      {}, {}, {T::Press}, {T::Move}, {T::Move}, {T::Release}, {}}));
  EXPECT_EQ(input->scheduledPending(), 0u);
  // What was recorded reads back as the same script.
  std::vector<ScheduledInput> back;
  // The recording holds press 3, move 4, move 5, back 5 and release 6. The back key therefore sits
  // at index 3, after the move of its own frame, although it was scheduled separately.
  ASSERT_TRUE(Input::parseScript(Input::formatScript(input->recorded()), back));
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[1].pointer.position, Vec2(150, 200));
  EXPECT_EQ(back[3].kind, ScheduledInput::Kind::BackKey);
  EXPECT_EQ(back[3].frame, 5);
}

TEST(InputScriptTest, ParsesAndRejectsLinesWithTheirNumbers) {
  std::vector<ScheduledInput> out;
  // Comment lines and blank lines yield no entries, and the entry for frame 11 is written after
  // frame 12 to show that the result is sorted. The number after a position is an optional pointer
  // id.
  ASSERT_TRUE(Input::parseScript("# a tap\n10 press 1.5 2\n\n12 release 1.5 2 1\n11 back\n", out));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].kind, ScheduledInput::Kind::BackKey);  // sorted by frame
  EXPECT_EQ(out[2].pointer.pointerId, 1);
  EXPECT_EQ(out[0].pointer.position, Vec2(1.5f, 2));
  // A replay keeps exact positions.
  ScheduledInput odd{1, ScheduledInput::Kind::Pointer, {T::Move, 0, {0.1f, 1.0f / 3}}};
  std::vector<ScheduledInput> back;
  // Neither 0.1f nor 1/3 has a short exact decimal form, so the writer has to print enough digits
  // for the parser to arrive at the very same float; the comparison below allows no tolerance.
  ASSERT_TRUE(Input::parseScript(Input::formatScript({odd}), back));
  EXPECT_EQ(back[0].pointer.position, odd.pointer.position);

  // The second string is looked for inside the error, so the rest of the wording may change, but
  // the line number and the reason may not.
  struct Bad {
    const char* text;
    const char* what;
  } bad[] = {
      {"1 press 1 2\nx press 1 2", "line 2: bad frame number"},
      {"1 tap 1 2", "line 1: unknown event"},
      {"1 press 1", "line 1: expected"},
      {"1 press 1 y", "line 1: bad position"},
      {"1 press 1 2 -1", "line 1: bad pointer id"},
      {"-4 back", "line 1: bad frame number"},
      {"0 press 0 0",
       "line 1: bad frame number"},  // found by fuzzing: its JSON form was unreadable
      // Found by fuzzing: positions no screen has, which later broke the writer.
      {"1 press inf 2", "line 1: bad position"},
      {"1 press 1 -1e30", "line 1: bad position"},
      {"1 press nan 2", "line 1: bad position"},
  };
  for (const Bad& b : bad) {
    std::string error;
    out.assign(1, odd);
    EXPECT_FALSE(Input::parseScript(b.text, out, &error)) << b.text;
    EXPECT_NE(error.find(b.what), std::string::npos) << error;
    EXPECT_EQ(out.size(), 1u);  // untouched on failure
  }
}

// With a real (offscreen) window: SDL's events become screen pixels with y up, and window
// events reach components.
struct AppEvents : Component {
  // Records the callbacks in the order they arrive, so that focus and pause changes can be
  // compared as one sequence.
  std::vector<std::string> seen;
  void onApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void onApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
};

TEST(InputWindowTest, SdlEventsBecomePointerEventsAndAppEvents) {
  // The final 0 means that a driver already set in the environment is kept.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  WindowOptions o;
  o.hidden = true;
  auto window = Window::create(o, &error);
  ASSERT_TRUE(window) << error;
  {
    // Declared after the window and so destroyed before it: the Input inside holds a plain pointer
    // to that window.
    Engine engine;
    auto* input = engine.addModule(std::make_unique<Input>(window.get()));
    auto* app = engine.createObject("App")->addComponent<AppEvents>();
    engine.step();  // whatever SDL queued at start-up
    // Start-up may already have reported a focus change, which would otherwise appear at the head
    // of the sequence checked later.
    app->seen.clear();
    const Vec2 size = window->drawableSize();
    ASSERT_EQ(size, Vec2(540, 960));

    // Zeroing the event before each use keeps fields of the previous event type from leaking into
    // the next, since SDL_Event is a union.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window->id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 60;  // from the top
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window->id();
    e.motion.x = 120;
    e.motion.y = 80;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;  // a touch's mouse copy: ignored
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    engine.step();
    ASSERT_EQ(types(*input), (std::vector<T>{T::Press, T::Move}));
    // SDL counts y from the top and the engine from the bottom, so with a height of 960 the press
    // at 60 becomes 900 and the move at 80 becomes 880.
    EXPECT_EQ(input->pointerEvents()[0].position, Vec2(100, 900));
    EXPECT_EQ(input->pointerEvents()[1].position, Vec2(120, 880));
    EXPECT_TRUE(input->backKeyDown());

    e = {};
    e.type = SDL_FINGERDOWN;  // a second pointer, by touch, in normalised coordinates
    // SDL's finger id is an arbitrary number; it is mapped to a small pointer id, here 1, because
    // the mouse button is still held from the previous frame.
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    for (Uint8 w : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                    SDL_WINDOWEVENT_FOCUS_GAINED}) {
      e = {};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = window->id();
      e.window.event = w;
      SDL_PushEvent(&e);
    }
    engine.step();
    // The finger presses; losing focus then releases both held pointers where they were.
    ASSERT_EQ(types(*input), (std::vector<T>{T::Press, T::Release, T::Release}));
    EXPECT_EQ(input->pointerEvents()[0].pointerId, 1);  // the mouse holds 0
    // Touch coordinates are fractions of the window: 0.5 * 540 = 270 across, and (1 - 0.25) * 960
    // = 720 up from the bottom.
    EXPECT_EQ(input->pointerEvents()[0].position, Vec2(270, 720));
    EXPECT_EQ(input->pointersDown(), 0);
    // Minimising and restoring map to pause and resume, separately from focus, and each is
    // delivered in the order queued.
    EXPECT_EQ(app->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));

    // Typed text and a click keep the order SDL queued them in.
    input->startTextInput();
    // Reuses the outer event, and snprintf keeps the text within SDL's fixed-size buffer and
    // terminated.
    auto text = [&](const char* t) {
      e = {};
      e.type = SDL_TEXTINPUT;
      e.text.windowID = window->id();
      std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
      SDL_PushEvent(&e);
    };
    text("g");
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window->id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 10;
    SDL_PushEvent(&e);
    text("1");
    engine.step();
    // The click counts as a new press because losing focus released the mouse pointer earlier;
    // otherwise it would be dropped and two events would be left.
    ASSERT_EQ(input->frameEvents().size(), 3u);
    EXPECT_EQ(input->frameEvents()[0].text.text, "g");
    EXPECT_EQ(input->frameEvents()[1].kind, InputEvent::Kind::Pointer);
    EXPECT_EQ(input->frameEvents()[2].text.text, "1");
    input->stopTextInput();

    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    engine.step();
    EXPECT_TRUE(quitRequested());
    // The request is global and outlives this engine, so leaving it set would carry over into
    // later tests in the same process.
    clearQuitRequest();
  }
}

TEST(WindowTest, PortraitDefaultAndPacing) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  WindowOptions o;
  o.hidden = true;
  // Waiting for the display would add its own delay, so it is turned off and the time measured
  // comes from pace().
  o.vsync = false;
  auto window = Window::create(o, &error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->windowSize(), Vec2(540, 960));
  window->pace(0);
  // At 25 frames a second each frame lasts at least 40 ms (upper bounds are the bench's).
  double total = 0;
  for (int i = 0; i < 3; ++i) total += window->pace(25);
  // Three frames of 40 ms make 0.120 s; the bound is 1 ms lower to leave room for clock rounding.
  EXPECT_GE(total, 0.119);
  window->swap();
}

}  // namespace
}  // namespace eng
