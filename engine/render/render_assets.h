#pragma once
// Rendering's resources: pictures (PATH.png / .jpg) as Texture, sprites (PATH.sprite.json, or
// a picture taken whole) as Sprite, materials (PATH.mat.json) as Material; and the sorting
// layer table from resources/Rendering/SortingLayers.json when it exists. The formats are in
// docs/content-format.md ("Rendering").
#include <memory>
#include <string>

namespace eng {

class Engine;
class Material;
class Resources;
class SortingLayers;
class Sprite;

// Registers the loaders with the engine's resources and reads the sorting layers (into the
// engine's table: sortingLayers(engine), so call it after adding the Renderer).
void installRenderAssets(Engine& engine);

// The parsers behind the loaders, for tools and tests. `file` names the source in errors;
// `resources` resolves texture paths. Null with `error` set on failure.
std::shared_ptr<Material> parseMaterial(const std::string& json, const std::string& file,
                                        Resources& resources, std::string* error);
std::shared_ptr<Sprite> parseSprite(const std::string& json, const std::string& file,
                                    Resources& resources, std::string* error);
// {"layers": ["Background", "UI", "Effects"]} after "Default"; false with `error` on failure.
bool parseSortingLayers(const std::string& json, const std::string& file, SortingLayers& out,
                        std::string* error);

}  // namespace eng
