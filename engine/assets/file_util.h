#pragma once
// Small file helpers shared by the asset loaders (internal to engine/assets).
#include <optional>
#include <string>
#include <string_view>

namespace eng::assets_detail {

bool isRegularFile(const std::string& file);
// Through the guarded reader, as content; on failure `error` (if given) says why, naming the file.
std::optional<std::string> readFile(const std::string& file, std::string* error = nullptr);
// A relative name made of plain segments: not empty, no leading '/', no '\', no empty, "." or
// ".." segment, no control characters. Scene names and resource paths must be so, because
// remote data can name them.
bool isSafeRelativePath(std::string_view path);

}  // namespace eng::assets_detail
