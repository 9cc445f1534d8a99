/*
 * Hands the 16+ rating to the referenced manager on awake; an unset reference changes nothing.
 */
#include "game/compliance/test_auth.h"

#include "game/compliance/cn_auth_manager.h"

void TestAuth::describe(eng::Fields<TestAuth>& f) {
  f.field("cNAuthManager", &TestAuth::cNAuthManager);
}

void TestAuth::awake() {
  if (CNAuthManager* m = cNAuthManager.get()) m->setCADPA(CNAuthManager::CADPA::sixteen);
}
