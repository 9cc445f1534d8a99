/*
 * Gives the asset loaders a file test, a file read that returns either text or a reason, and a
 * purely textual check of relative names.
 */
#include "engine/assets/file_util.h"

#include <filesystem>

#include "engine/platform/guarded_read.h"

namespace eng::assets_detail {

bool isRegularFile(const std::string& file) {
  // With an error_code, a missing or unreachable file gives false instead of an exception.
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

std::optional<std::string> readFile(const std::string& file, std::string* error) {
  std::string text;
  if (auto e = readInputFile(file, InputKind::Content, text)) {
    if (error) *error = e->message();
    return std::nullopt;
  }
  return text;
}

bool isSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  // The bound includes path.size() so that a trailing '/' is caught: for "a/" start becomes 2,
  // equal to the size, and the empty last segment is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  for (char ch : path)
    if (ch == '\\' || static_cast<unsigned char>(ch) < 0x20) return false;
  return true;
}

}  // namespace eng::assets_detail
