#include "engine/ui/input_bridge.h"

namespace eng {

void collectPlatformInput(Engine&, std::vector<RawPointerEvent>&, std::vector<TextInputEvent>&) {}
void publishPointerPosition(Engine&, Vec2) {}
void setPlatformTextInput(Engine&, bool, const Rect&) {}

}  // namespace eng
