#pragma once
// A picture on the CPU, drawn through whichever backend is running. Pixels stay on the CPU
// (the null backend needs nothing else, and a lost GL context can be refilled); the GL
// backend uploads them when the texture's version changes.
//
// Pixel rows are stored top row first, as in image files. Texture coordinates have (0, 0) at
// the bottom-left corner and (1, 1) at the top-right: the pixel at column px, row py (counted
// from the top) covers uv x in [px/w, (px+1)/w], y in [1-(py+1)/h, 1-py/h].
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class TextureFormat : uint8_t {
  RGBA8,   // 4 bytes a pixel, straight (not premultiplied) alpha
  Alpha8,  // 1 byte a pixel: coverage; samples as white with that alpha (glyph atlases)
};
enum class TextureFilter : uint8_t { Linear, Nearest };
enum class TextureWrap : uint8_t { Repeat, Clamp };

class Texture {
 public:
  // Blank (transparent) pixels; width and height are clamped to at least 1.
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // `pixels` holds width*height pixels of the format, top row first; null leaves it blank.
  static std::shared_ptr<Texture> fromPixels(int width, int height, TextureFormat format,
                                             const uint8_t* pixels);
  // A PNG (or any picture stb_image reads) as RGBA8; null with `error` naming the file and
  // the reason when it cannot be read.
  static std::shared_ptr<Texture> loadFile(const std::string& file, std::string* error = nullptr);
  // One opaque white pixel: what "no texture" samples as.
  static std::shared_ptr<Texture> white();

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int bytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 1; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  // Copies a w x h block (rows top first, `srcStride` bytes apart; 0 = packed) to column x,
  // row y from the top. Parts outside the texture are dropped.
  void setPixels(int x, int y, int w, int h, const uint8_t* src, int srcStride = 0);
  // Resizes, keeping the old pixels at the top-left and blanking the rest (atlases grow).
  void resize(int width, int height);
  // The RGBA of one pixel (row from the top); Alpha8 reads as white with that alpha.
  Color pixel(int x, int y) const;

  TextureFilter filter() const { return filter_; }
  void setFilter(TextureFilter f);
  TextureWrap wrap() const { return wrap_; }
  void setWrap(TextureWrap w);

  // Grows on every change of pixels, size or sampling.
  uint64_t version() const { return version_; }
  // A name for messages: the file or resource path, or what the creator set.
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // Backend-private state (the GL texture), dropped with the texture.
  struct BackendData {
    virtual ~BackendData() = default;
  };
  BackendData* backendData() const { return backend_.get(); }
  void setBackendData(std::unique_ptr<BackendData> d) const { backend_ = std::move(d); }

 private:
  int width_ = 1, height_ = 1;
  TextureFormat format_;
  TextureFilter filter_ = TextureFilter::Linear;
  TextureWrap wrap_ = TextureWrap::Repeat;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  std::string name_;
  mutable std::unique_ptr<BackendData> backend_;
};

}  // namespace eng
