#pragma once
// Tag and physics layer names that level objects carry in data; code only compares by them.
struct TagLayer {
  static constexpr const char* TAG_DOOR = "Door";
  static constexpr const char* TAG_MAN = "Man";
  static constexpr const char* TAG_ENEMY = "Enemy";

  static constexpr const char* LAYER_DEFAULT = "Default";
  static constexpr const char* LAYER_MONEY = "MONEY";
  static constexpr const char* LAYER_BODY = "BODY";
  static constexpr const char* LAYER_LOCK = "LOCK";
  static constexpr const char* LAYER_SOLID = "SOLID";
  static constexpr const char* LAYER_DRAW = "DRAW";
  // Used directly by the gun tool and the bouncing bullets.
  static constexpr const char* LAYER_MAN = "MAN";
  static constexpr const char* LAYER_WALL = "WALL";
};
