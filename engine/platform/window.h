#pragma once
// The game's window and its GL context, over SDL2. Portrait and resizable by default; with
// SDL_VIDEODRIVER=offscreen it needs no X server (screenshots in CI). Headless runs make no
// window at all. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"

union SDL_Event;
struct SDL_Window;

namespace eng {

struct WindowOptions {
  std::string title = "Beamhand";
  int width = 540;  // window units (pixels on displays without scaling)
  int height = 960;
  bool resizable = true;
  bool vsync = true;
  // GLES 3.0 context instead of desktop GL 3.3 core (phones).
  bool gles = false;
  bool hidden = false;
};

class Window {
 public:
  // Opens the window with a current GL context; null with `error` set when SDL, the window
  // or the context cannot be had.
  static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The drawable in pixels (what GL renders to and screen points are measured in).
  Vec2 drawableSize() const;
  // The window in window units (mouse coordinates; differs from pixels on scaled displays).
  Vec2 windowSize() const;
  bool gles() const { return gles_; }
  bool vsync() const { return vsync_; }
  bool focused() const { return focused_; }
  bool minimized() const { return minimized_; }

  // Shows the frame drawn since the last swap.
  void swap();
  // Waits so that frames come no faster than `targetFps` (none when <= 0 or when vsync
  // already holds the rate at or below it). Returns the real seconds since the previous call.
  double pace(int targetFps);

  // Window events (size, focus, minimise) from the event pump; Input forwards them.
  // Returns true when the event changed focus or minimised state.
  bool handleEvent(const SDL_Event& event);

  SDL_Window* sdl() const { return window_; }
  uint32_t id() const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  bool vsync_ = false;
  bool focused_ = true;
  bool minimized_ = false;
  uint64_t lastPace_ = 0;
  double refreshHz_ = 0;
};

}  // namespace eng
