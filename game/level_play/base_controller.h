#pragma once
// Base of every scene controller: makes sure the app-wide persistent object exists (built
// once from the template the scene names) and starts or stops the background music.
#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class BaseController : public eng::Component {
 public:
  BaseController() { setHooks(0); }
  static void describe(eng::Fields<BaseController>& f);

  // The creation step; subclasses run it first.
  void awake() override;

  // The persistent object's template ("DontDestroy" in data).
  eng::PrefabRef DontDestroy;
  bool enableMusic = true;

  // The one persistent object, empty until the first controller makes it.
  static eng::GameObject* dontDestroyInstance() { return dontDestroyInstance_.get(); }

 private:
  static eng::Ref<eng::GameObject> dontDestroyInstance_;
};
