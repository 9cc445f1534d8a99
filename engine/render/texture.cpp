/*
 * Holds a picture in CPU memory as tightly packed rows and edits it in place. Files are read
 * whole, checked for size from the header and only then decoded to RGBA8. Edits that take effect
 * raise the version, which is how a backend learns that its copy is stale; calls that change
 * nothing leave it alone to avoid a needless upload.
 */
#include "engine/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/platform/guarded_read.h"

namespace eng {

Texture::Texture(int width, int height, TextureFormat format)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format) {
  // Uses the clamped members, so the buffer holds at least one pixel; the size_t cast keeps the
  // product out of int range limits.
  pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, TextureFormat format,
                                             const uint8_t* pixels) {
  auto t = std::make_shared<Texture>(width, height, format);
  // Tests the requested size, not the clamped one: a 0 x 5 request makes a one pixel wide texture,
  // but the source has no pixels to copy.
  if (pixels && width > 0 && height > 0) t->setPixels(0, 0, width, height, pixels);
  return t;
}

std::shared_ptr<Texture> Texture::loadFile(const std::string& file, std::string* error) {
  std::string bytes;
  if (auto e = readInputFile(file, InputKind::Content, bytes)) {
    if (error) *error = e->message();
    return nullptr;
  }
  // stb_image takes the length as an int, so a larger file would be cut or turn negative in the
  // casts below.
  if (bytes.size() > INT_MAX) {
    if (error) *error = file + ": too large";
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  // Headers alone set the size, and some formats fill a short file out with zeros: a few
  // bytes can ask for gigabytes. No phone takes a texture past this anyway.
  constexpr int kMaxSide = 8192;
  constexpr int64_t kMaxPixels = 16 << 20;
  // Both limits apply: 8192 x 2048 is exactly 16777216 pixels and passes, while 8192 x 4096 fits
  // the side limit but is refused. A header that cannot be parsed falls through, and the decoder
  // below reports the reason.
  if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &w, &h, &channels) &&
      (w > kMaxSide || h > kMaxSide || int64_t{w} * h > kMaxPixels)) {
    if (error)
      *error = file + ": picture of " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels is larger than " + std::to_string(kMaxSide) + " on a side or " +
               std::to_string(kMaxPixels >> 20) + " megapixels";
    return nullptr;
  }
  // The final 4 forces four channels whatever the file holds, which the RGBA8 copy relies on;
  // channels receives the file's own count.
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                        static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = file + ": cannot read picture (" + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto t = fromPixels(w, h, TextureFormat::RGBA8, data);
  // fromPixels has copied the data, so the decoder's buffer can go.
  stbi_image_free(data);
  t->setName(file);
  return t;
}

std::shared_ptr<Texture> Texture::white() {
  static const uint8_t px[4] = {255, 255, 255, 255};
  // Built on first use and shared by all callers, so painting on it would change every user of the
  // plain white texture.
  static std::shared_ptr<Texture> t = [] {
    auto w = fromPixels(1, 1, TextureFormat::RGBA8, px);
    w->setName("white");
    return w;
  }();
  return t;
}

void Texture::setPixels(int x, int y, int w, int h, const uint8_t* src, int srcStride) {
  if (!src || w <= 0 || h <= 0) return;
  const int bpp = bytesPerPixel();
  if (srcStride <= 0) srcStride = w * bpp;
  // Clips the block to the texture. With x = -2 and w = 5 on a texture 4 wide, x0 is 0 and x1 is
  // 3: three pixels are copied a row, and the source pointer skips the first two.
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t rowBytes = static_cast<size_t>(x1 - x0) * bpp;
  for (int row = y0; row < y1; ++row) {
    // Offsets are taken from the unclipped x and y, so clipped rows and columns are skipped in the
    // source too.
    const uint8_t* s = src + static_cast<size_t>(row - y) * srcStride + (x0 - x) * bpp;
    uint8_t* d = pixels_.data() + (static_cast<size_t>(row) * width_ + x0) * bpp;
    std::memcpy(d, s, rowBytes);
  }
  ++version_;
}

void Texture::resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_) return;
  const int bpp = bytesPerPixel();
  std::vector<uint8_t> next(static_cast<size_t>(width) * height * bpp, 0);
  const int cw = std::min(width, width_), ch = std::min(height, height_);
  // Copied row by row because a new width moves the start of each row after the first.
  for (int row = 0; row < ch; ++row)
    std::memcpy(next.data() + static_cast<size_t>(row) * width * bpp,
                pixels_.data() + static_cast<size_t>(row) * width_ * bpp,
                static_cast<size_t>(cw) * bpp);
  // The old width_ is needed for the copy above, so the members change only afterwards.
  pixels_ = std::move(next);
  width_ = width;
  height_ = height;
  ++version_;
}

Color Texture::pixel(int x, int y) const {
  // Reads outside the texture give transparent black and do not wrap, whatever the wrap mode.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  if (format_ == TextureFormat::Alpha8)
    return {1, 1, 1, pixels_[static_cast<size_t>(y) * width_ + x] / 255.0f};
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setFilter(TextureFilter f) {
  if (f == filter_) return;
  filter_ = f;
  ++version_;
}

void Texture::setWrap(TextureWrap w) {
  if (w == wrap_) return;
  wrap_ = w;
  ++version_;
}

}  // namespace eng
