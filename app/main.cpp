// Command line only: CLI11 is heavy, so it stays in this one file.
#include <CLI/CLI.hpp>

#include "app/app.h"
#include "app/dialog_option.h"

int main(int argc, char** argv) {
  // CLI11 writes straight into these fields, so an option that is not given keeps the default from
  // Options.
  app::Options o;
  CLI::App cli{"Beamhand: free the stick-figure hero with a beam-casting hand."};
  cli.add_flag("--headless", o.headless,
               "Run without a window (virtual 1080x1920 screen unless --size)");
  cli.add_option("--assets", o.assets, "Assets directory");
  cli.add_option("--data-dir", o.dataDir, "Player data directory");
  cli.add_option("--settings", o.settings, "Settings file merged over the shipped defaults");
  cli.add_option("--scene", o.scene, "Scene to start with")->capture_default_str();
  // 0 runs no counted frame, though --dialog and --hold still step their own.
  cli.add_option("--frames", o.frames, "Frames to run, then exit");
  cli.add_option("--dt", o.dt, "Seconds per frame in fixed-step runs")->capture_default_str();
  cli.add_option("--script", o.script, "Replay recorded touches from this file");
  cli.add_option("--record", o.record, "Record touches to this file while playing");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
  cli.add_option("--hold", o.hold, "Frames to run after the end, before the screenshot")
      ->check(CLI::Range(0, 100000));
  // Only collected here: app::run assigns them in order once the stored settings are open, and
  // stops with status 2 at the first one refused.
  cli.add_option("--pref", o.prefs, "KEY=VALUE stored before the first frame (repeatable)");
  std::string size;
  cli.add_option("--size", size, "Window or headless screen in pixels, WxH (e.g. 1080x2400)");
  // The wipe happens before --pref values are assigned, so those given along with it are not
  // stored.
  cli.add_option("--clear-cache", o.clearCache,
                 "Wipe stored data and exit: pref (everything), remote (the cached configuration), "
                 "level (the level cache key)")
      ->check(CLI::IsMember({"pref", "remote", "level"}));
  cli.add_option("--dialog", o.dialog,
                 "Open a dialog kind (as DialogType names it) over the start");
  cli.add_flag("--hint", o.hint,
               "Start the level with its hint shown, as a replay from the fail screen does");
  cli.add_option("--clock", o.clock,
                 "Stop the local clock (UTC+8) at yyyy-MM-ddTHH:mm, for the date rules");
  cli.add_flag("--paced", o.paced, "Headless: step frames no faster than the wall clock");
  // This macro returns from main by itself on a bad option or on --help.
  CLI11_PARSE(cli, argc, argv);
  if (!size.empty()) {
    std::string error;
    if (!app::parseSize(size, o.width, o.height, &error)) {
      std::fprintf(stderr, "--size: %s\n", error.c_str());
      return 2;
    }
  }
  // runFixedSteps derives its frame rate from 1.0 / dt, so a zero step has to stop here. With
  // --script, the script's own frame time replaces this value later.
  if (o.dt <= 0 || o.dt > 1) {
    std::fprintf(stderr, "--dt must be in (0, 1] seconds, got %g\n", o.dt);
    return 2;
  }
  // A misspelt kind ends the run before the engine is built. Whether the scene has such a dialog
  // is known only after loading, so openDialog checks that.
  if (std::string error; !o.dialog.empty() && !app::isDialogKind(o.dialog, &error)) {
    std::fprintf(stderr, "--dialog: %s\n", error.c_str());
    return 2;
  }
  return app::run(o);
}
