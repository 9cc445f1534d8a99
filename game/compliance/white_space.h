#pragma once
// Trimming as players' input needs it: besides ASCII white space, the Unicode spaces that
// phone keyboards type (the ideographic space U+3000 of Chinese input, no-break space ...).
#include <string_view>

namespace white_space {

// The length in bytes of the white-space character that begins s, or 0.
inline size_t leading(std::string_view s) {
  if (s.empty()) return 0;
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (s.size() >= 3) {
    unsigned cp = (c & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    if ((c & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
      if (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
          cp == 0x202F || cp == 0x205F || cp == 0x3000)
        return 3;
    }
  }
  return 0;
}

// The length in bytes of the white-space character that ends s, or 0.
inline size_t trailing(std::string_view s) {
  for (size_t n = 1; n <= 3 && n <= s.size(); ++n) {
    std::string_view tail = s.substr(s.size() - n);
    if (leading(tail) == n) return n;
  }
  return 0;
}

inline std::string_view trim(std::string_view s) {
  while (size_t n = leading(s)) s.remove_prefix(n);
  while (size_t n = trailing(s)) s.remove_suffix(n);
  return s;
}

inline bool isBlank(std::string_view s) {
  return trim(s).empty();
}

}  // namespace white_space
