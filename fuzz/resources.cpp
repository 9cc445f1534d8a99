// The other resource formats. The first byte picks the reader; the rest is the file.
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/layers.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/render/render_assets.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "fuzz/fuzz_support.h"
#include "game/data/brush_manager.h"

// The reader is picked by data[0] % 10, so every byte value reaches one: 13, for example, gives
// case 3. The remaining bytes are copied into text, and what a reader makes of them is dropped,
// except that a font is also asked for some glyphs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::quietLogs(), true);
  (void)quiet;
  // Static, so one engine serves every input of the process; the material and sprite cases need
  // its resources.
  static std::unique_ptr<eng::Engine> engine = fuzz::makeEngine(BEAMHAND_ASSETS);
  // An empty input has no selector byte, and size - 1 below would wrap around to a huge length.
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  switch (data[0] % 10) {
    case 0: {
      eng::LayerTable t;
      t.loadJson(text, "Layers.json", error);
      break;
    }
    case 1:
      eng::AnimationClip::parse(text, "x.anim.json", &error);
      break;
    case 2:
      eng::AnimatorController::parse(
          text, "x.controller.json",
          [](const std::string& path, std::string*) -> std::shared_ptr<const eng::AnimationClip> {
            // Only the path "Clip" resolves, so a controller can meet both a clip that is found
            // and one that is missing.
            return path == "Clip" ? eng::AnimationClip::parse(R"({"length": 1})", "", nullptr)
                                  : nullptr;
          },
          &error);
      break;
    case 3:
      eng::parseMaterial(text, "x.mat.json", engine->resources(), &error);
      break;
    case 4:
      eng::parseSprite(text, "x.sprite.json", engine->resources(), &error);
      break;
    case 5: {
      eng::SortingLayers layers;
      eng::parseSortingLayers(text, "SortingLayers.json", layers, &error);
      break;
    }
    case 6:
      // This reader takes a path rather than bytes, so the input goes through a scratch file.
      eng::Texture::loadFile(fuzz::writeScratch("picture.png", text).string(), &error);
      break;
    case 7:
      if (auto font = eng::Font::fromMemory(std::vector<unsigned char>(text.begin(), text.end()), 0,
                                            "x.ttf", &error)) {
        // Besides ordinary letters and a digit, this asks for a Chinese character, an accented
        // letter, the noncharacter U+FFFF and zero.
        for (char32_t cp : {U'A', U'g', U'1', U'\u7b2c', U'\u00e9', U'\uffff', char32_t{0}}) {
          (void)font->advance(cp, 40);
          (void)font->glyph(cp, 24);
        }
      }
      break;
    case 8:
      eng::AudioClip::decode(text.data(), text.size(), "x.ogg", &error);
      break;
    case 9:
      BrushManager::parseCatalogue(text);
      break;
  }
  return 0;
}
