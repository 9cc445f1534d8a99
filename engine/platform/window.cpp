/*
 * Opens an SDL window with a GL context, paces frames and tracks focus and minimised state.
 * create() fixes the GL attributes, makes the window and context, and records whether vsync took
 * effect and the display's refresh rate. pace() uses those two values to decide whether it must
 * wait itself, and measures from the time stored by its previous call. handleEvent() keeps the
 * state flags current from the SDL events passed to it.
 */
#include "engine/platform/window.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/log.h"

namespace eng {

std::unique_ptr<Window> Window::create(const WindowOptions& o, std::string* error) {
  // SDL_GetError() holds the latest error text, so call this straight after the failing call,
  // before another SDL call can replace it.
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
  // SDL's video and the GL driver stay up for the run (one extra reference of each, never
  // released): reloading the driver for every window is slow, and a driver unloaded before
  // exit leaves its own leaks unattributable to leak checkers.
  static const bool driverPinned =
      SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
  (void)driverPinned;

  std::unique_ptr<Window> w(new Window());
  w->gles_ = o.gles;
  // GL attributes are global to SDL and read when the window and context are made. The reset drops
  // what an earlier window asked for, and all of them must be set before SDL_CreateWindow.
  SDL_GL_ResetAttributes();
  if (o.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  // High-DPI support lets the drawable have more pixels than the window has units, so
  // drawableSize() and windowSize() can differ.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                o.width, o.height, flags);
  if (!w->window_) {
    auto r = fail("window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return r;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return fail("GL context");  // the destructor closes the window
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // vsync_ is true only if the driver accepted the swap interval; otherwise pace() does the
  // waiting.
  if (o.vsync)
    w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  else
    SDL_GL_SetSwapInterval(0);

  SDL_DisplayMode mode;
  // When the rate is unknown refreshHz_ stays 0, and pace() then does not rely on vsync.
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(w->window_), &mode) == 0 &&
      mode.refresh_rate > 0)
    w->refreshHz_ = mode.refresh_rate;
  // Gives the first pace() call a starting point; from 0 it would report a huge frame time.
  w->lastPace_ = SDL_GetPerformanceCounter();
  return w;
}

Window::~Window() {
  // The context goes before the window it was made for.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

uint32_t Window::id() const {
  return SDL_GetWindowID(window_);
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
}

double Window::pace(int targetFps) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  uint64_t now = SDL_GetPerformanceCounter();
  // Vsync already holds frames at the display's rate; pace only below it.
  const bool vsyncEnough = vsync_ && refreshHz_ > 0 && targetFps >= refreshHz_ - 0.5;
  if (targetFps > 0 && !vsyncEnough) {
    const double frame = 1.0 / targetFps;
    double elapsed = static_cast<double>(now - lastPace_) / freq;
    // Sleep most of the wait, then spin the last millisecond: SDL_Delay is coarse.
    if (elapsed < frame - 0.002) SDL_Delay(static_cast<Uint32>((frame - elapsed - 0.001) * 1000));
    do {
      now = SDL_GetPerformanceCounter();
      elapsed = static_cast<double>(now - lastPace_) / freq;
    } while (elapsed < frame);
  }
  const double seconds = static_cast<double>(now - lastPace_) / freq;
  // Taken after the wait, so a late frame is not made up for by shorter ones after it.
  lastPace_ = now;
  return seconds;
}

bool Window::handleEvent(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT || e.window.windowID != id()) return false;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      return true;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      // These events also arrive for windows that were not minimised, for example when a maximised
      // one is restored; then nothing tracked here changes.
      if (!minimized_) return false;
      minimized_ = false;
      return true;
    default:
      return false;
  }
}

}  // namespace eng
