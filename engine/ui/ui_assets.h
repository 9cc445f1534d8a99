#pragma once
// UI assets by resource path: fonts ("Fonts/Title" is resources/Fonts/Title.ttf, .otf or .ttc;
// face 0 of a collection), for Text's `font` field.
namespace eng {

class Engine;

void installUiAssets(Engine& engine);

}  // namespace eng
