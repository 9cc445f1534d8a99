#pragma once
// A video button that, with no video ready, shows the no-video tip instead of asking.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

class TarnVideoBtn : public eng::Component {
 public:
  TarnVideoBtn() { setHooks(0); }
  static void describe(eng::Fields<TarnVideoBtn>& f);

  void start() override;
  void onDestroy() override;
  void onClick();

  std::string videoFrom;

 private:
  eng::Ref<eng::Button> btn_;
};
