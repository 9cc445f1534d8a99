/*
 * Runs one attempt per entry through runAttempts(), reads each attempt's picture back from its own
 * directory, and pastes the pictures into a grid written as one PNG. Attempts, results and tiles
 * are matched to entries by index, so their order must not change. The first entry that failed or
 * left no readable tile ends the run with false, before any sheet is written.
 */
#include "tools/levelcheck/sheet.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "tools/levelcheck/attempt.h"

namespace levelcheck {

namespace {
constexpr int kColumns = 6;
constexpr int kGap = 12;
constexpr int kFirstFrames = 3;  // the skin swap and the first layout are done by then
}  // namespace

bool writeSheet(const std::vector<SheetEntry>& entries, const std::filesystem::path& assets,
                const std::filesystem::path& tmp, int jobs, const std::string& file,
                std::string* error) {
  std::vector<Attempt> attempts;
  for (const auto& e : entries) {
    Attempt s;
    s.scene = e.scene;
    s.assets = assets;
    // The directory is derived from the scene name alone, so entries need distinct scenes to keep
    // their tiles apart.
    s.dir = tmp / (e.scene + "-tile");
    s.prefs = e.prefs;
    s.frames = kFirstFrames;
    s.tile = true;
    s.label = e.label;
    attempts.push_back(s);
  }
  std::vector<AttemptResult> results = runAttempts(attempts, jobs);
  std::vector<Tile> tiles(entries.size());
  int tw = 0, th = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!results[i].error.empty() || !readTile(attempts[i].dir, tiles[i])) {
      *error = entries[i].scene + ": " +
               (results[i].error.empty() ? "no picture drawn" : results[i].error);
      return false;
    }
    tw = std::max(tw, tiles[i].width);
    th = std::max(th, tiles[i].height);
  }
  // Has to stay ahead of the grid maths: with no entries cols would be 0 and the row count would
  // divide by it.
  if (entries.empty()) {
    *error = "no scenes";
    return false;
  }
  const int cols = std::min<int>(kColumns, static_cast<int>(entries.size()));
  // Rounds up, so 8 entries in 6 columns give (8 + 5) / 6 = 2 rows.
  const int rows = (static_cast<int>(entries.size()) + cols - 1) / cols;
  const int W = cols * tw + (cols + 1) * kGap, H = rows * th + (rows + 1) * kGap;
  std::vector<uint8_t> sheet(static_cast<size_t>(W) * H * 4, 0);
  for (size_t p = 0; p < sheet.size(); p += 4) {
    sheet[p] = sheet[p + 1] = sheet[p + 2] = 40;
    sheet[p + 3] = 255;
  }
  // Every cell has the size of the largest tile; a smaller one leaves grey background in the rest
  // of its cell.
  for (size_t i = 0; i < tiles.size(); ++i) {
    const int ox = kGap + static_cast<int>(i % cols) * (tw + kGap);
    const int oy = kGap + static_cast<int>(i / cols) * (th + kGap);
    const Tile& t = tiles[i];
    for (int y = 0; y < t.height; ++y)
      std::copy_n(&t.rgba[static_cast<size_t>(y) * t.width * 4], t.width * 4,
                  &sheet[(static_cast<size_t>(oy + y) * W + ox) * 4]);
  }
  return eng::writePng(file, W, H, sheet.data(), error);
}

}  // namespace levelcheck
