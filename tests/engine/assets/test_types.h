/*
 * Gives the asset tests a set of components whose described fields cover plain values, enums,
 * references, bindings, lists and assets, and an engine that knows them. The describe functions
 * tie the names used in data to members. TestEngine clears the hook log, registers the types and
 * only then installs the asset loaders on a root folder; a test then loads content and looks
 * objects up by path. The hook log is one static shared by the whole process, so building a second
 * TestEngine wipes what the first one logged.
 */
#pragma once
// Component types the asset tests describe and load, and an engine that knows them.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/component_registry.h"
#include "engine/assets/resources.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/engine.h"

namespace eng::test {

enum class Tool { SCALE, ICE, MOVE, DRAW };
// Handed to field() explicitly wherever a Tool is described, since Tool has no describeEnum of its
// own.
inline constexpr EnumEntry<Tool> kToolNames[] = {
    {"SCALE", Tool::SCALE}, {"ICE", Tool::ICE}, {"MOVE", Tool::MOVE}, {"DRAW", Tool::DRAW}};

// An enum whose names are found through describeEnum.
enum class Mode { Off = 0, Slow = 5, Fast = 9 };
// The argument is unnamed because only its type matters: it picks the overload for Mode. The table
// has to be static, or the returned span would point at a dead local.
inline std::span<const EnumEntry<Mode>> describeEnum(Mode) {
  static constexpr EnumEntry<Mode> kNames[] = {
      {"Off", Mode::Off}, {"Slow", Mode::Slow}, {"Fast", Mode::Fast}};
  return kNames;
}

struct Texture {
  std::string file;
};

// Hook order as the tests see it.
inline std::vector<std::string>& hookLog() {
  // A static in an inline function is a single object across all translation units, so every test
  // file sees the same log.
  static std::vector<std::string> log;
  return log;
}

struct Piece : Component {
  int hp = 3;
  float speed = 1;
  std::string label = "none";
  Tool tool = Tool::MOVE;
  Ref<Piece> buddy;
  Ref<GameObject> target;
  // Stays -1 until awake() copies hp. It is not described, so data cannot set it, and it shows
  // whether a loaded hp was in place by then: 3 would be the default.
  int hpAtAwake = -1;

  Piece() { setHooks(0); }
  void awake() override {
    hpAtAwake = hp;
    hookLog().push_back("awake " + gameObject().name());
  }
  void onEnable() override { hookLog().push_back("enable " + gameObject().name()); }
  void start() override { hookLog().push_back("start " + gameObject().name()); }
  void hit() { --hp; }

  static void describe(Fields<Piece>& f) {
    f.field("hp", &Piece::hp)
        .field("speed", &Piece::speed)
        .field("label", &Piece::label)
        .field("tool", &Piece::tool, kToolNames)
        .field("buddy", &Piece::buddy)
        .field("target", &Piece::target)
        .method("hit", &Piece::hit);
  }
};

// A subclass: Ref<Piece> fields take it, and it inherits Piece's fields and methods.
struct Hero : Piece {
  double courage = 0.5;
  static void describe(Fields<Hero>& f) { f.base<Piece>().field("courage", &Hero::courage); }
};

// An abstract base: data may name it in overrides and references, never create it.
struct Shape : Component {
  float scale = 1;
  virtual float area() const = 0;
  static void describe(Fields<Shape>& f) { f.field("scale", &Shape::scale); }
};
struct Square : Shape {
  float side = 1;
  // Scale counts once, not squared: side 2 at scale 3 gives 12.
  float area() const override { return side * side * scale; }
  static void describe(Fields<Square>& f) { f.base<Shape>().field("side", &Square::side); }
};

struct Controller : Component {
  Ref<Piece> piece;
  Ref<Shape> shape;
  Ref<GameObject> group;
  std::vector<Ref<Piece>> pieces;
  Binding onTap;
  std::vector<Binding> clicks;
  PrefabRef spawn;
  Asset<Texture> icon;
  std::vector<Tool> tools;
  Mode mode = Mode::Off;
  std::vector<Vec3> points;
  Vec2 size;
  Vec4 box;
  Quat turn;
  Color tint;
  int64_t big = 0;
  bool flag = false;
  LayerMask hits;

  // Records of the calls to tap() and choose(). Neither is described, so loading data leaves them
  // alone.
  int taps = 0;
  std::string lastChoice;

  Controller() { setHooks(0); }
  void tap() { ++taps; }
  void choose(const std::string& s) { lastChoice = s; }

  static void describe(Fields<Controller>& f) {
    f.field("piece", &Controller::piece)
        .field("shape", &Controller::shape)
        .field("group", &Controller::group)
        .field("pieces", &Controller::pieces)
        .field("onTap", &Controller::onTap)
        .field("clicks", &Controller::clicks)
        .field("spawn", &Controller::spawn)
        .field("icon", &Controller::icon)
        .field("tools", &Controller::tools, kToolNames)
        .field("mode", &Controller::mode)
        .field("points", &Controller::points)
        .field("size", &Controller::size)
        .field("box", &Controller::box)
        .field("turn", &Controller::turn)
        .field("tint", &Controller::tint)
        .field("big", &Controller::big)
        .field("flag", &Controller::flag)
        .field("hits", &Controller::hits)
        .method("tap", &Controller::tap)
        .method("choose", &Controller::choose);
  }
};

// Not registered: copies leave it out.
struct Unlisted : Component {};

inline void registerTestTypes(Engine& e) {
  registerEngineComponents(e.registry());
  e.registry().add<Piece>("Piece");
  e.registry().add<Hero>("Hero");
  e.registry().add<Controller>("Controller");
  // Shape has a pure virtual area() and cannot be constructed, hence addAbstract instead of add.
  e.registry().addAbstract<Shape>("Shape");
  e.registry().add<Square>("Square");
  // The loader never opens the file. It only keeps the path it was given, so a test can check
  // which file a name resolved to.
  e.resources().registerLoader<Texture>(
      [](const std::string&, const std::string& file) {
        auto t = std::make_shared<Texture>();
        t->file = file;
        return t;
      },
      {".png"});
}

inline std::string fixtureAssets() {
  return std::string(BEAMHAND_TEST_FIXTURES) + "/assets";
}

// An engine with the test types whose assets are the fixtures (or another folder).
struct TestEngine {
  Engine engine;
  explicit TestEngine(const std::string& root = fixtureAssets()) {
    hookLog().clear();
    registerTestTypes(engine);
    installAssetLoaders(engine, root);
  }
  // Finds an object by a path such as "A/B/C": "A" is matched against the root names and "B/C"
  // goes to Transform::find. Returns null if a step is missing, or if T is a component the object
  // lacks.
  template <class T = GameObject>
  T* at(const std::string& path) {
    GameObject* o = nullptr;
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    // The loop does not stop at a match, so of several roots with the same name the last one wins.
    for (GameObject* r : engine.roots())
      if (r->name() == head) o = r;
    // The npos test matters: npos + 1 wraps to 0, and a path without a slash would be looked up
    // below itself.
    if (o && slash != std::string::npos) {
      Transform* t = o->transform().find(path.substr(slash + 1));
      o = t ? &t->gameObject() : nullptr;
    }
    if constexpr (std::is_same_v<T, GameObject>)
      return o;
    else
      return o ? o->getComponent<T>() : nullptr;
  }
};

}  // namespace eng::test
