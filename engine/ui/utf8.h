#pragma once
// UTF-8 as the UI reads it: code points, with every malformed byte read as U+FFFD so bad text
// shows as replacement marks instead of vanishing or running past the end.
#include <string>
#include <string_view>
#include <vector>

namespace eng::utf8 {

std::u32string decode(std::string_view s);
std::string encode(std::u32string_view s);
void append(std::string& out, char32_t cp);
// Code points in the text (malformed bytes count one each).
size_t length(std::string_view s);
// The first `n` code points.
std::string prefix(std::string_view s, size_t n);

}  // namespace eng::utf8
