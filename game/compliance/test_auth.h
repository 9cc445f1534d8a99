#pragma once
// Sets the age-rating badge of the loading scene's gate to 16+ when it is created.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class CNAuthManager;

class TestAuth : public eng::Component {
 public:
  TestAuth() { setHooks(0); }
  static void describe(eng::Fields<TestAuth>& f);
  void awake() override;

  eng::Ref<CNAuthManager> cNAuthManager;
};
