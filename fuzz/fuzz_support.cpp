/*
 * Prepares a process for fuzzing: views raw input as text, keeps files under one temporary
 * directory created on first use, silences logs and builds headless engines. Failing to create the
 * directory, load the settings or install the modules aborts the process.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/app.h"
#include "app/modules.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "engine/platform/stored_settings.h"

namespace fuzz {
namespace fs = std::filesystem;

// The view does not own the bytes, so `data` must outlive it.
std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

const fs::path& scratch() {
  static const fs::path dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "bh-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real path afterwards.
    if (!::mkdtemp(tmpl.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(scratch(), ec);
    });
    return fs::path(tmpl);
  }();
  return dir;
}

fs::path writeScratch(const std::string& name, std::string_view text) {
  fs::path p = scratch() / name;
  // `name` may contain subdirectories, which are created here.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  return p;
}

void quietLogs() {
  eng::Log::setEcho(false);
  eng::Log::setSink({});
}

std::unique_ptr<eng::Engine> makeEngine(const fs::path& assets) {
  auto engine = std::make_unique<eng::Engine>();
  engine->setHeadless(true);
  if (auto err = engine->settings().load(fs::path(BEAMHAND_ASSETS) / "settings" / "default.json"))
    std::abort();
  engine->setDataDir(scratch() / "data");
  eng::StoredSettings::setCurrent(eng::StoredSettings::openInMemory());
  // Static, so the modules outlive this call; later calls pass the same object again.
  static app::Modules modules;
  app::Options o;
  o.headless = true;
  if (!app::installModules(*engine, assets, o, modules)) std::abort();
  return engine;
}

}  // namespace fuzz
