#pragma once
// Every picture the game ships that is drawn by code: name (a resource path without ".png")
// and how to draw it.
#include <functional>
#include <string>
#include <vector>

#include "tools/picgen/canvas.h"

namespace picgen {

struct Picture {
  std::string name;
  std::function<Canvas()> draw;
};

std::vector<Picture> allPictures();
// The ad network's house ads.
std::vector<Picture> adsPictures();
// The meta screens' pictures.
std::vector<Picture> screenPictures();
// The start-up gate's pictures.
std::vector<Picture> compliancePictures();
// The hazards' surfaces (water, ice, the laser turret).
std::vector<Picture> hazardPictures();
// Pictures with writing on them, per language (the title logo).
std::vector<Picture> titlePictures();
// The replay hint's hand, ring, dot and arrow head.
std::vector<Picture> hintPictures();

// Tileable value noise in 0..1 (period `cells` over the picture), for tests and the beam.
float tileNoise(float u, float v, int cells, unsigned seed);

}  // namespace picgen
