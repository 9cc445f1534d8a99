#include <CLI/CLI.hpp>

#include "engine/core/engine.h"

int main(int argc, char** argv) {
  CLI::App app{"Beamhand"};
  CLI11_PARSE(app, argc, argv);
  eng::Engine engine;
  engine.step();
  return 0;
}
