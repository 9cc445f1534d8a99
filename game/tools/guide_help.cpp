/*
 * Passes a contact with an object carrying Thorn on to the move tool.
 */
#include "game/tools/guide_help.h"

#include "engine/core/engine.h"
#include "engine/physics/collision.h"
#include "game/actors/thorn.h"
#include "game/level_play/game_controller.h"
#include "game/tools/hand_move.h"

void GuideHelp::onCollisionEnter(const eng::Collision& c) {
  if (!c.gameObject || !c.gameObject->getComponent<Thorn>()) return;
  HandMove* move = nullptr;
  // With a controller present only its current hand counts; when that is another tool, the contact
  // is ignored.
  if (GameController* gc = GameController::Instance())
    move = dynamic_cast<HandMove*>(gc->hand.get());
  else
    move = engine().findObjectOfType<HandMove>();
  if (move) move->onGuide1Finish();
}
