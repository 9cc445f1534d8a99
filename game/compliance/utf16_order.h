#pragma once
// Ordinal comparison of UTF-8 texts by their UTF-16 code units, as the gateway orders the
// signed parameters. It differs from byte order only where a character of U+E000..U+FFFF meets
// one outside the basic plane: in UTF-16 the latter's surrogates (D800..DFFF) come first.
// Header-only so the development server orders exactly as the game does.
#include <cstdint>
#include <string_view>

namespace utf16_order {

// The next code point of s from i (advancing i); a malformed byte reads as U+FFFD.
inline char32_t next(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  int extra = 0;
  char32_t cp = c;
  if (c >= 0x80) {
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      ++i;
      return 0xFFFD;
    }
  }
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// The first UTF-16 code unit of cp and, for a character outside the basic plane, the second.
inline void units(char32_t cp, uint16_t& first, uint16_t& second) {
  if (cp < 0x10000) {
    first = static_cast<uint16_t>(cp);
    second = 0;
  } else {
    first = static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
    second = static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

inline bool less(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    uint16_t a1, a2, b1, b2;
    units(next(a, i), a1, a2);
    units(next(b, j), b1, b2);
    if (a1 != b1) return a1 < b1;
    // Both outside the basic plane (a second unit is 0 only inside it).
    if (a2 != b2) return a2 < b2;
  }
  return i >= a.size() && j < b.size();
}

}  // namespace utf16_order
