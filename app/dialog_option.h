#pragma once
// `--dialog KIND`: opens a dialog kind over the starting scene, for screenshots and tests.
#include <string>

namespace eng {
class Engine;
}

namespace app {

// True when `kind` names a dialog kind as the game spells it; `error` says why not.
bool isDialogKind(const std::string& kind, std::string* error);
// Opens it through the scene's dialog controller with OVER_CURRENT; false (with `error`) when
// the scene has no controller or no template of that kind.
bool openDialog(eng::Engine& engine, const std::string& kind, std::string* error);

}  // namespace app
