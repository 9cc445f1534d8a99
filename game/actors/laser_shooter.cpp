/*
 * Watches a line at the end of each frame and fires once at the sliceable characters on it.
 * watchStep() gathers them into targets and hands them to shoot(), which sets shooted to end the
 * watch, starts the flash, asks for a cut of each and kills heroes and guards on the spot. Each
 * cut's result comes back through onSliced() to onSliced2(), which waits a frame before it settles
 * the pieces.
 */
#include "game/actors/laser_shooter.h"

#include <algorithm>

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/enemy1.h"
#include "game/actors/man.h"
#include "game/level_play/tag_layer.h"
#include "sdk/slicer/slice_id_provider.h"

LaserShooter::LaserShooter() {
  setHooks(0);
}

void LaserShooter::describe(eng::Fields<LaserShooter>& f) {
  f.field("sliceUpSpeed", &LaserShooter::sliceUpSpeed);
  f.field("canSlicePercent", &LaserShooter::canSlicePercent);
  f.field("shootAnchor", &LaserShooter::shootAnchor);
  f.field("shootFront", &LaserShooter::shootFront);
  f.field("laser", &LaserShooter::laser);
  f.field("readyEffectObj", &LaserShooter::readyEffectObj);
  f.field("shootEffectObj", &LaserShooter::shootEffectObj);
  f.field("shooted", &LaserShooter::shooted);
}

eng::Vec3 LaserShooter::muzzle() const {
  eng::GameObject* a = shootAnchor.get();
  return a ? a->transform().position() : transform().position();
}

void LaserShooter::start() {
  eng::GameObject* front = shootFront.get();
  // The direction is fixed here for good, while the muzzle is read afresh at each look: a gun that
  // moves carries its line along, but one that turns does not turn the line.
  direction = front ? front->transform().position() - muzzle() : transform().forward();
  startRoutine(watch());
}

eng::Routine LaserShooter::watch() {
  // After every other hook of the frame, late ones included: what the frame moved is seen.
  while (!shooted) {
    co_await eng::waitEndOfFrame();
    watchStep();
    co_await eng::nextFrame();
  }
}

void LaserShooter::watchStep() {
  if (shooted) return;
  eng::Vec3 from = muzzle();
  eng::RaycastHit block;
  float length = eng::Physics::kInfinity;
  // Two casts are needed: this one sees only the blocking layers and sets the reach, the next
  // collects everything within it. With a wall 6 away, a character 8 away is not considered; with
  // no wall the reach stays infinite.
  uint32_t walls = eng::Physics::mask(
      engine(), {TagLayer::LAYER_DEFAULT, TagLayer::LAYER_LOCK, TagLayer::LAYER_SOLID});
  if (eng::Physics::raycast(engine(), from, direction, block, eng::Physics::kInfinity, walls))
    length = block.distance;
  targets.clear();
  for (const eng::RaycastHit& hit : eng::Physics::raycastAll(engine(), from, direction, length)) {
    eng::GameObject* obj = hit.gameObject();
    if (!obj) continue;
    auto* character = obj->getComponent<slicer::SliceableCharacter>();
    if (!character || !canSlice(*obj, hit.point)) continue;
    // A character with several colliders on its root is cut once.
    if (std::find(targets.begin(), targets.end(), character) != targets.end()) continue;
    targets.emplace_back(character);
  }
  if (!targets.empty()) shoot(targets);
}

// extents.y is half the height. For a collider centred at y = 0.8 and 1.6 high, canSlicePercent
// 0.4 gives a band of 0.32, so hits from y = 0.48 to 1.12 count.
bool LaserShooter::canSlice(const eng::GameObject& target, eng::Vec3 hitPos) const {
  const auto* col = target.getComponent<eng::Collider>();
  if (!col) return false;
  eng::Bounds b = col->bounds();
  float band = canSlicePercent * b.extents.y;
  return b.center.y - band <= hitPos.y && hitPos.y <= b.center.y + band;
}

void LaserShooter::shoot(const std::vector<eng::Ref<slicer::SliceableCharacter>>& list) {
  shooted = true;
  if (eng::GameObject* r = readyEffectObj.get()) r->setActive(false);
  if (eng::GameObject* s = shootEffectObj.get()) s->setActive(true);
  startRoutine(showLaser());
  // Taken once, so every character in this shot is cut at the same height.
  const eng::Vec3 planePoint = muzzle();
  // The list may be our own `targets`; the cuts below do not change it, but deaths might.
  std::vector<eng::Ref<slicer::SliceableCharacter>> order = list;
  eng::Ref<LaserShooter> self(this);
  for (const auto& ref : order) {
    slicer::SliceableCharacter* character = ref.get();
    // An earlier cut or death in this loop may have destroyed a later character.
    if (!character) continue;
    character->slice(planePoint, eng::Vec3::up(), slicer::SliceIdProvider::next(),
                     [self](const slicer::SliceResult& r) {
                       if (LaserShooter* s = self.get()) s->onSliced(r);
                     });
    eng::GameObject& obj = character->gameObject();
    if (Man* man = obj.getComponent<Man>()) man->Die(false);
    if (Enemy1* enemy = obj.getComponent<Enemy1>()) enemy->die(false);
  }
}

// The flash starts at this component, not at the muzzle, and is always kFlashLength long, even
// past a wall. Its width falls evenly from 1 to 0, so it is 0.5 after 0.1 s.
eng::Routine LaserShooter::showLaser() {
  if (eng::LineRenderer* line = laser.get()) {
    eng::Vec3 p = transform().position();
    line->setPositions({p, p + line->transform().forward() * kFlashLength});
    eng::Ref<eng::LineRenderer> ref(line);
    engine()
        .tweens()
        .value(
            1.0f, 0.0f, kFlashSeconds,
            [ref](float w) {
              if (eng::LineRenderer* l = ref.get()) l->startWidth = l->endWidth = w;
            },
            this)
        .setEase(eng::Ease::Linear);
  }
  co_await eng::waitSeconds(kFlashSeconds);
}

void LaserShooter::onSliced(const slicer::SliceResult& result) {
  startRoutine(onSliced2(result));
}

// The result is taken by value because the routine outlives the callback's reference.
eng::Routine LaserShooter::onSliced2(slicer::SliceResult result) {
  // The wait puts the rest after the deaths in shoot(), even if the callback ran inside slice().
  co_await eng::nextFrame();
  // After a failed cut there are no pieces to settle, but the hero or guard has been killed all
  // the same.
  if (!result.success) co_return;
  eng::GameObject* pieces[2] = {result.lowerPiece.get(), result.upperPiece.get()};
  // A piece that carries Enemy1 has its own update(), which would look for the hero and fire if it
  // were not marked dead.
  for (eng::GameObject* p : pieces)
    if (p)
      if (Enemy1* e = p->getComponent<Enemy1>()) e->isDead = true;
  for (eng::GameObject* p : pieces)
    if (p)
      if (auto* col = p->getComponent<eng::Collider>()) col->setEnabled(false);
  // Only the upper piece is thrown. Every body under it gets the same upward velocity in place of
  // its old one, so its parts rise together.
  if (eng::GameObject* up = pieces[1])
    for (eng::Rigidbody* rb : up->getComponentsInChildren<eng::Rigidbody>(true))
      rb->setVelocity({0, sliceUpSpeed, 0});
}
