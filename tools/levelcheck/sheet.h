#pragma once
// The contact sheet: every scene's first frames, drawn offscreen and laid out in one PNG.
#include <filesystem>
#include <string>
#include <vector>

namespace levelcheck {

struct SheetEntry {
  std::string scene;
  std::string label;               // shown in the scene's caption
  std::vector<std::string> prefs;  // the stored values it is played with
};

// False with `error` naming what failed.
bool writeSheet(const std::vector<SheetEntry>& entries, const std::filesystem::path& assets,
                const std::filesystem::path& tmp, int jobs, const std::string& file,
                std::string* error);

}  // namespace levelcheck
