#include "engine/assets/component_registry.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/touch_surface.h"

namespace eng {

// Every engine component type, one line each; modules add theirs here.
void registerEngineComponents(ComponentRegistry& registry) {
  registry.add<Animator>("Animator");
  registry.add<AudioSource>("AudioSource");
  registry.add<RectTransform>("RectTransform");
  registry.add<Canvas>("Canvas");
  registry.add<CanvasScaler>("CanvasScaler");
  registry.add<GraphicRaycaster>("GraphicRaycaster");
  registry.add<Image>("Image");
  registry.add<Text>("Text");
  registry.add<Button>("Button");
  registry.add<InputField>("InputField");
  registry.add<Mask>("Mask");
  registry.add<TouchSurface>("TouchSurface");
}

}  // namespace eng
