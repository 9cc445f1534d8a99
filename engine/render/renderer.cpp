/*
 * Drives one frame: clears the frame data, statistics and draw records, fills them again through
 * buildFrame, hands the result to the backend and, when asked, reads the pixels back for
 * screenshots. The backend is settled once in the constructor, which falls back to the null
 * backend if GL cannot start, so the rest of the class can call it without checks. Later readers
 * see the state of the last render until the next one clears it.
 */
#include "engine/render/renderer.h"

#include <stb_image_write.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/draw_sink.h"
#include "engine/render/render_frame.h"
#include "engine/render/screen.h"

namespace eng {

Renderer::Renderer(Backend backend, Window* window)
    : backendKind_(backend),
      window_(window),
      frame_(std::make_unique<RenderFrame>()),
      virtualSize_(kVirtualScreenSize) {
  // backendKind_ is lowered to Null on failure, so backend() reports what really runs and not what
  // was requested. A missing window takes the same path as a GL context that lacks something.
  if (backendKind_ == Backend::GL) {
    std::string error;
    if (window_)
      backend_ = makeGlBackend(window_->gles(), &error);
    else
      error = "no window";
    if (!backend_) {
      logError("kvt renderer: GL unavailable ({}), drawing nothing", error);
      backendKind_ = Backend::Null;
    }
  }
  if (!backend_) backend_ = makeNullBackend();
}

// Defined here because the header only forward-declares the backend, frame and sink types, and
// unique_ptr needs them complete to delete them.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(Engine& engine, Window* window) {
  if (engine.headless() || !window) return std::make_unique<Renderer>(Backend::Null, nullptr);
  return std::make_unique<Renderer>(Backend::GL, window);
}

Vec2 Renderer::screenSize() const {
  return window_ ? window_->drawableSize() : virtualSize_;
}

void Renderer::addUiSource(UiDrawSource* source) {
  // A source registered twice would be asked for its draw lists twice a frame, so duplicates and
  // null are ignored.
  if (source && std::find(uiSources_.begin(), uiSources_.end(), source) == uiSources_.end())
    uiSources_.push_back(source);
}

void Renderer::removeUiSource(UiDrawSource* source) {
  uiSources_.erase(std::remove(uiSources_.begin(), uiSources_.end(), source), uiSources_.end());
}

void Renderer::render(Engine& engine) {
  // Only the camera flag, geometry and calls are reset; the vectors keep their capacity, so steady
  // frames need few allocations.
  frame_->clear();
  stats_ = {};
  records_.clear();
  buildFrame(engine, *frame_);
  backend_->draw(*frame_);
  if (keepLastFrame_ && backendKind_ == Backend::GL) {
    const int w = static_cast<int>(frame_->size.x), h = static_cast<int>(frame_->size.y);
    // The size is recorded only after a successful read, so that it describes the pixels in rgba.
    if (backend_->readPixels(w, h, lastFrame_.rgba)) {
      lastFrame_.width = w;
      lastFrame_.height = h;
    }
  }
}

bool Renderer::writeScreenshot(const std::string& file, std::string* error) const {
  if (lastFrame_.rgba.empty()) {
    if (error)
      *error = backendKind_ == Backend::GL ? "no frame kept (setKeepLastFrame before rendering)"
                                           : "the null backend has no pixels";
    return false;
  }
  return writePng(file, lastFrame_.width, lastFrame_.height, lastFrame_.rgba.data(), error);
}

bool writePng(const std::string& file, int width, int height, const uint8_t* rgba,
              std::string* error) {
  if (width <= 0 || height <= 0 || !rgba) {
    if (error) *error = file + ": empty image";
    return false;
  }
  // The last argument is the row stride in bytes: four channels a pixel with no padding, so a 100
  // pixel wide image has 400 byte rows.
  if (!stbi_write_png(file.c_str(), width, height, 4, rgba, width * 4)) {
    if (error) *error = file + ": cannot write PNG";
    return false;
  }
  return true;
}

}  // namespace eng
