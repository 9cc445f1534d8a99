#pragma once
// The developers' window behind the level screen's debug button: jumps to a typed level number
// and hides or shows the move, scale and ice tool buttons (the first three of "handGroup").
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/ui/dialog.h"

class DialogDebug : public Dialog {
 public:
  static constexpr const char* kHide = "隐藏";
  static constexpr const char* kShow = "显示";

  static void describe(eng::Fields<DialogDebug>& f);

  void start() override;
  void goToLevel();
  void clickMove();
  void clickScale();
  void clickIce();

  // A typed level number: whole decimal digits (spaces around allowed), 1 or more; nullopt
  // for anything else, so no jump can reach a negative level index.
  static std::optional<int> parseLevelNumber(std::string_view text);

  eng::Ref<eng::InputField> inputField;
  eng::Ref<eng::Text> moveStatus;
  eng::Ref<eng::Text> scaleStatus;
  eng::Ref<eng::Text> iceStatus;
  eng::Ref<eng::GameObject> moveObj;
  eng::Ref<eng::GameObject> scaleObj;
  eng::Ref<eng::GameObject> iceObj;

 private:
  void toggle(eng::Ref<eng::GameObject>& obj, eng::Ref<eng::Text>& status);
};
