#pragma once
// The hero skins' colours, one per brush id of the catalogues. The portraits are drawn in
// them and the hero and door materials use the same values, so a skin reads the same in the
// skin screens and in the level.
#include <array>

namespace picgen {

struct BrushColour {
  const char* id;
  const char* body;    // the stick figure and the door's frame
  const char* accent;  // the head band and the door's panel
};

inline constexpr std::array<BrushColour, 15> kBrushColours{{
    {"1", "#2F6FE4", "#FFD23F"},
    {"2", "#22A55B", "#F4F1DE"},
    {"3", "#8E44E0", "#FFE66D"},
    {"4", "#14A3B8", "#FFFFFF"},
    {"5", "#E04F9E", "#FFF3B0"},
    {"6", "#3C3C46", "#F7B801"},
    {"7", "#F08A24", "#1D3557"},
    {"8", "#6E8B1F", "#FAF3DD"},
    {"9", "#DADDE6", "#F2B705"},
    {"10", "#1E3A8A", "#A8DADC"},
    {"11", "#00B894", "#2D3436"},
    {"12", "#6C5CE7", "#FDCB6E"},
    {"13", "#FD79A8", "#FFFFFF"},
    {"14", "#0984E3", "#FFEAA7"},
    {"15", "#B33771", "#F8EFBA"},
}};

}  // namespace picgen
