#include "tools/levelcheck/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/actors/coin.h"
#include "game/actors/door.h"
#include "game/actors/enemy1.h"
#include "game/actors/enemy2.h"
#include "game/actors/laser_shooter.h"
#include "game/actors/lock.h"
#include "game/actors/man.h"
#include "game/actors/spinner.h"
#include "game/actors/spring.h"
#include "game/actors/thorn.h"
#include "game/level_play/game_controller.h"
#include "game/tools/hand.h"
#include "game/tools/hand_deal_move.h"
#include "game/tools/hand_deal_scale.h"

namespace levelcheck {

namespace {

using Polygon = std::vector<eng::Vec2>;  // convex, counter-clockwise

// A slack of a few pixels: edges that only touch are no fault.
constexpr float kSlack = 3.0f;

float cross(eng::Vec2 o, eng::Vec2 a, eng::Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

Polygon hull(std::vector<eng::Vec2> p) {
  std::sort(p.begin(), p.end(),
            [](eng::Vec2 a, eng::Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  Polygon h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  h.resize(k - 1);
  return h;
}

// The outline's extent along the unit axis `n`.
std::pair<float, float> project(const Polygon& poly, eng::Vec2 n) {
  float lo = INFINITY, hi = -INFINITY;
  for (eng::Vec2 v : poly) {
    const float d = v.x * n.x + v.y * n.y;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  return {lo, hi};
}

// Whether two convex outlines overlap by more than the slack (separating axes).
bool overlap(const Polygon& a, const Polygon& b) {
  if (a.size() < 3 || b.size() < 3) return false;
  for (const Polygon* poly : {&a, &b})
    for (size_t i = 0; i < poly->size(); ++i) {
      const eng::Vec2 p = (*poly)[i], q = (*poly)[(i + 1) % poly->size()];
      eng::Vec2 n{q.y - p.y, p.x - q.x};
      const float len = std::hypot(n.x, n.y);
      if (len <= 0) continue;
      n = {n.x / len, n.y / len};
      const auto [amin, amax] = project(a, n);
      const auto [bmin, bmax] = project(b, n);
      if (amax < bmin + kSlack || bmax < amin + kSlack) return false;
    }
  return true;
}

Polygon rectPolygon(const eng::Rect& r) {
  return {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
}

// A piece as the camera draws it: one outline per mesh it and its children show.
struct Piece {
  std::string name;
  const eng::GameObject* object = nullptr;
  std::vector<Polygon> outlines;
  // The screen box around every outline.
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
};

// The world corners of the box of each mesh the object and its children show.
std::vector<std::array<eng::Vec3, 8>> meshBoxes(eng::GameObject& obj) {
  std::vector<std::array<eng::Vec3, 8>> boxes;
  for (auto* r : obj.getComponentsInChildren<eng::MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    auto* filter = r->gameObject().getComponent<eng::MeshFilter>();
    const eng::Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh) continue;
    const eng::Bounds b = mesh->bounds();
    const eng::Mat4& m = r->transform().localToWorld();
    std::array<eng::Vec3, 8>& box = boxes.emplace_back();
    for (int c = 0; c < 8; ++c)
      box[static_cast<size_t>(c)] =
          m.transformPoint({(c & 1) ? b.max().x : b.min().x, (c & 2) ? b.max().y : b.min().y,
                            (c & 4) ? b.max().z : b.min().z});
  }
  return boxes;
}

Piece pieceOf(const eng::Camera& cam, eng::GameObject& obj) {
  Piece piece;
  piece.name = obj.name();
  piece.object = &obj;
  for (const auto& box : meshBoxes(obj)) {
    std::vector<eng::Vec2> corners;
    for (const eng::Vec3& w : box) {
      const eng::Vec3 s = cam.worldToScreenPoint(w);
      if (s.z <= 0) continue;  // behind the camera: never a level piece
      corners.push_back({s.x, s.y});
      piece.minX = std::min(piece.minX, s.x);
      piece.maxX = std::max(piece.maxX, s.x);
      piece.minY = std::min(piece.minY, s.y);
      piece.maxY = std::max(piece.maxY, s.y);
    }
    piece.outlines.push_back(hull(std::move(corners)));
  }
  return piece;
}

bool overlap(const Piece& a, const Piece& b) {
  for (const Polygon& p : a.outlines)
    for (const Polygon& q : b.outlines)
      if (overlap(p, q)) return true;
  return false;
}

bool overlap(const Piece& a, const Polygon& b) {
  for (const Polygon& p : a.outlines)
    if (overlap(p, b)) return true;
  return false;
}

// Where a spinner's meshes reach in a whole turn about its hub: a ring of points at the
// farthest corner's distance, at its front and back faces.
Piece sweptPiece(const eng::Camera& cam, eng::GameObject& obj) {
  Piece piece;
  piece.name = obj.name();
  piece.object = &obj;
  const eng::Vec3 hub = obj.transform().position();
  float reach = 0, zmin = hub.z, zmax = hub.z;
  for (const auto& box : meshBoxes(obj)) {
    for (const eng::Vec3& w : box) {
      reach = std::max(reach, std::hypot(w.x - hub.x, w.y - hub.y));
      zmin = std::min(zmin, w.z);
      zmax = std::max(zmax, w.z);
    }
  }
  if (reach <= 0) return piece;
  std::vector<eng::Vec2> ring;
  constexpr int kSteps = 32;
  for (float z : {zmin, zmax})
    for (int i = 0; i < kSteps; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kSteps;
      const eng::Vec3 s =
          cam.worldToScreenPoint({hub.x + reach * std::cos(a), hub.y + reach * std::sin(a), z});
      if (s.z > 0) ring.push_back({s.x, s.y});
    }
  piece.outlines.push_back(hull(std::move(ring)));
  return piece;
}

// Whether the button is one of the level screen's bars' (not a dialog's over the level).
bool onBar(const eng::GameObject& obj) {
  for (const eng::Transform* t = &obj.transform(); t; t = t->parent())
    if (t->gameObject().name() == "Top" || t->gameObject().name() == "handGroup") return true;
  return false;
}

template <class T>
void collect(eng::Engine& engine, const eng::Camera& cam, const char* kind,
             std::vector<std::pair<std::string, Piece>>& out, std::set<const void*>& seen) {
  for (T* c : engine.findObjectsOfType<T>()) {
    eng::GameObject& obj = c->gameObject();
    if (!obj.activeInHierarchy() || !seen.insert(&obj).second) continue;
    Piece p = pieceOf(cam, obj);
    if constexpr (std::is_base_of_v<CRotate, T>) {
      if (c->speed != 0) p = sweptPiece(cam, obj);
    }
    if (!p.outlines.empty()) out.emplace_back(kind, std::move(p));
  }
}

}  // namespace

std::vector<std::string> layoutProblems(eng::Engine& engine) {
  std::vector<std::string> out;
  eng::Camera* cam = eng::Camera::main(engine);
  if (!cam) return out;
  const eng::Vec2 screen = eng::screenSize(engine);
  char b[320];

  // What the player must read; then what the resting hand must not cover besides.
  std::vector<std::pair<std::string, Piece>> read, hazards;
  std::set<const void*> seen;
  // A spinner, even one the tools act on, is judged by all it sweeps.
  collect<CRotate>(engine, *cam, "spinner", hazards, seen);
  collect<Man>(engine, *cam, "hero", read, seen);
  collect<Enemy1>(engine, *cam, "enemy", read, seen);
  collect<Enemy2>(engine, *cam, "enemy", read, seen);
  collect<Door>(engine, *cam, "door", read, seen);
  collect<Money>(engine, *cam, "coin", read, seen);
  collect<Lock>(engine, *cam, "lock", read, seen);
  collect<HandDealMove>(engine, *cam, "body", read, seen);
  collect<HandDealScale>(engine, *cam, "body", read, seen);
  collect<Thorn>(engine, *cam, "thorns", hazards, seen);
  collect<Spring>(engine, *cam, "spring", hazards, seen);
  collect<LaserShooter>(engine, *cam, "laser shooter", hazards, seen);

  for (const auto& [kind, p] : read) {
    if (p.minX < -kSlack || p.minY < -kSlack || p.maxX > screen.x + kSlack ||
        p.maxY > screen.y + kSlack) {
      std::snprintf(b, sizeof b,
                    "the %s '%s' lies partly off the %.0fx%.0f screen (it spans x %.0f..%.0f, "
                    "y %.0f..%.0f)",
                    kind.c_str(), p.name.c_str(), screen.x, screen.y, p.minX, p.maxX, p.minY,
                    p.maxY);
      out.push_back(b);
    }
  }

  // The buttons over the level: the top bar's, the row under it and the tool bar's. The
  // resting hand is held to them too: a button drawn over it cuts it.
  GameController* gc = GameController::Instance();
  Hand* restingHand = gc ? gc->hand.get() : nullptr;
  std::optional<Piece> hand;
  if (restingHand) hand = pieceOf(*cam, restingHand->gameObject());
  std::vector<std::pair<std::string, Piece>> underBars = read;
  if (hand) underBars.emplace_back("hand", *hand);
  for (auto* button : engine.findObjectsOfType<eng::Button>()) {
    auto* rt = button->getComponent<eng::RectTransform>();
    if (!rt || !button->isActiveAndEnabled() || !onBar(button->gameObject())) continue;
    const Polygon box = rectPolygon(rt->worldRect());
    for (const auto& [kind, p] : underBars)
      if (overlap(p, box)) {
        std::snprintf(b, sizeof b, "the %s '%s' lies under the button '%s'", kind.c_str(),
                      p.name.c_str(), button->gameObject().name().c_str());
        out.push_back(b);
      }
  }

  // A coin drawn into another piece reads as hidden behind it (or it behind the coin).
  for (const auto& [kind, coin] : read) {
    if (kind != "coin") continue;
    for (const auto& [other, p] : read)
      if (other != "coin" && overlap(coin, p)) {
        std::snprintf(b, sizeof b, "the coin '%s' is drawn into the %s '%s'", coin.name.c_str(),
                      other.c_str(), p.name.c_str());
        out.push_back(b);
      }
  }

  if (hand) {
    for (const auto* list : {&read, &hazards})
      for (const auto& [kind, p] : *list)
        if (overlap(*hand, p)) {
          std::snprintf(b, sizeof b, "the resting hand covers the %s '%s'", kind.c_str(),
                        p.name.c_str());
          out.push_back(b);
        }
  }

  // Scenery all along the screen's bottom row: where nothing is hit the sky shows under the
  // ground.
  if (auto* physics = engine.module<eng::PhysicsWorld>()) {
    constexpr int kProbes = 16;
    std::string gaps;
    for (int i = 0; i <= kProbes; ++i) {
      const float x = std::clamp(screen.x * static_cast<float>(i) / kProbes, 1.0f, screen.x - 1);
      const eng::Ray ray = cam->screenPointToRay(eng::Vec2{x, 1.0f});
      eng::RaycastHit hit;
      if (physics->raycast(ray.origin, ray.direction, hit, cam->farClipPlane,
                           eng::PhysicsWorld::kAllLayers, eng::QueryTriggers::Collide))
        continue;
      std::snprintf(b, sizeof b, "%s%.0f", gaps.empty() ? "" : ", ", x);
      gaps += b;
    }
    if (!gaps.empty())
      out.push_back("the scenery does not reach the screen's bottom at x " + gaps +
                    ": sky shows under the ground");
  }
  return out;
}

}  // namespace levelcheck
