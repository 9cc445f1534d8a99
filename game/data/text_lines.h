#pragma once
// The line rule of the game's plain-text content (catalogues, language tables): CR, LF and
// CR LF all end a line, and empty lines are dropped. Nothing is trimmed.
#include <string>
#include <string_view>
#include <vector>

struct TextLine {
  std::string text;
  int number = 0;  // 1-based, counting CR LF as one line end, for messages
};

inline std::vector<TextLine> splitTextLines(std::string_view text) {
  std::vector<TextLine> out;
  int number = 1;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    bool end = i == text.size();
    if (!end && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) out.push_back({std::string(text.substr(start, i - start)), number});
    if (end) break;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++number;
    start = i + 1;
  }
  return out;
}
