/*
 * Converts between UTF-8 bytes and code points. decode, length and prefix all step through next(),
 * so they agree on where each code point starts and what counts as malformed; encode calls append
 * for each code point.
 */
#include "engine/ui/utf8.h"

namespace eng::utf8 {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Reads one code point at s[i]; returns the bytes it took (at least 1).
size_t next(std::string_view s, size_t i, char32_t& cp) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  size_t n;
  char32_t v;
  // Smallest value allowed for this length: C0 80 would decode to 0, below 0x80, and is refused.
  char32_t min;
  if ((b & 0xE0) == 0xC0) {
    n = 2, v = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, v = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, v = b & 0x07, min = 0x10000;
  } else {
    cp = kReplacement;
    return 1;
  }
  // A sequence cut off by the end counts as one bad byte.
  if (i + n > s.size()) {
    cp = kReplacement;
    return 1;
  }
  for (size_t k = 1; k < n; ++k) {
    unsigned char c = byte(i + k);
    // Only the lead byte is consumed, so a valid character after it survives: C3 41 reads as
    // U+FFFD, then A.
    if ((c & 0xC0) != 0x80) {
      cp = kReplacement;
      return 1;
    }
    v = (v << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not text.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    cp = kReplacement;
    return 1;
  }
  cp = v;
  return n;
}
}  // namespace

std::u32string decode(std::string_view s) {
  std::u32string out;
  // Enough in one go, as each code point takes at least one byte.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    i += next(s, i, cp);
    out.push_back(cp);
  }
  return out;
}

void append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append(out, c);
  return out;
}

size_t length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) {
    char32_t cp;
    i += next(s, i, cp);
  }
  return n;
}

std::string prefix(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) {
    char32_t cp;
    i += next(s, i, cp);
  }
  // Cuts the original bytes, so malformed ones are kept as they were; a shorter text comes back
  // whole.
  return std::string(s.substr(0, i));
}

}  // namespace eng::utf8
