// Draws the game's pictures from code and writes them as PNG files:
//   picgen <resources directory>     (normally assets/resources)
//   picgen --list                    (names only)
//   picgen --sheet FILE              (every picture on one checkered sheet, for review)
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/picgen/pictures.h"

// Exits with 0 on success, 1 when a directory or file can't be written and 2 on wrong usage. The
// "--list" test must precede the directory case, since both have one argument and the flag would
// otherwise be taken for a path. In directory mode the first failure stops the run, and files
// already written stay.
int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const auto& p : picgen::allPictures()) std::printf("%s\n", p.name.c_str());
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0) {
    auto pictures = picgen::allPictures();
    const int cell = 264, cols = 8;
    int rows = static_cast<int>((pictures.size() + cols - 1) / cols);
    picgen::Canvas sheet(cell * cols, cell * rows);
    for (int y = 0; y < sheet.height(); ++y)
      for (int x = 0; x < sheet.width(); ++x)
        sheet.set(x, y, ((x / 16 + y / 16) % 2) ? picgen::hex("#8A8A8A") : picgen::hex("#5A5A5A"));
    for (size_t i = 0; i < pictures.size(); ++i) {
      picgen::Canvas c = pictures[i].draw();
      // A cell is a 256-pixel picture area with a 4-pixel margin all round. Rows are counted down
      // from the top because y points up: with 20 pictures there are 3 rows, and picture 17 lands
      // in column 1 of the bottom row, at ox = 268 and oy = 4.
      int ox = static_cast<int>(i % cols) * cell + 4;
      int oy = (rows - 1 - static_cast<int>(i / cols)) * cell + 4;
      // Pictures are not scaled; a larger one shows only its bottom-left 256 by 256 pixels.
      for (int y = 0; y < c.height() && y < cell - 8; ++y)
        for (int x = 0; x < c.width() && x < cell - 8; ++x) {
          picgen::Rgba p = c.at(x, y);
          // Blending rather than set() lets the checkers show through transparent parts.
          sheet.blend(ox + x, oy + y, p, 1);
        }
    }
    std::string error;
    if (!sheet.writePng(argv[2], &error)) {
      std::fprintf(stderr, "picgen: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources directory> | --list\n", argv[0]);
    return 2;
  }
  std::filesystem::path root = argv[1];
  for (const auto& p : picgen::allPictures()) {
    std::filesystem::path file = root / (p.name + ".png");
    std::error_code ec;
    // Names may hold a folder, as in "Ads/house_ad", so the parent is made for each picture; one
    // that already exists is not an error.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      std::fprintf(stderr, "picgen: cannot create %s: %s\n", file.parent_path().c_str(),
                   ec.message().c_str());
      return 1;
    }
    picgen::Canvas c = p.draw();
    std::string error;
    if (!c.writePng(file.string(), &error)) {
      std::fprintf(stderr, "picgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %dx%d\n", file.c_str(), c.width(), c.height());
  }
  return 0;
}
