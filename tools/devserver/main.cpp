// devserver: the publisher's servers on 127.0.0.1 for development and tests.
//   devserver --port 18080 --assets assets
// The first line on stdout is "listening port=N"; SIGTERM or SIGINT ends it.
#include <pthread.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "tools/devserver/dev_server.h"

namespace {

// "PATH=N" into the map; CLI11 validates the form.
bool parseRouteValues(const std::vector<std::string>& items, std::map<std::string, int>& out,
                      const char* option) {
  for (const auto& item : items) {
    // The last "=" separates the number, so a path may contain one itself: "/a=b=5" sets "/a=b" to
    // 5. An empty item has no "=", and that test comes first, so item[0] is not read for it.
    size_t eq = item.rfind('=');
    if (eq == std::string::npos || eq == 0 || item[0] != '/') {
      std::fprintf(stderr, "devserver: %s expects PATH=NUMBER, got '%s'\n", option, item.c_str());
      return false;
    }
    try {
      // stoi throws when there is no number or it does not fit an int, and the handler below turns
      // that into the usage message. A path given twice keeps its last value.
      out[item.substr(0, eq)] = std::stoi(item.substr(eq + 1));
    } catch (const std::exception&) {
      std::fprintf(stderr, "devserver: %s expects PATH=NUMBER, got '%s'\n", option, item.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

// Returns 2 for unusable options or settings and 1 when the port cannot be bound or serving fails.
// Bad command lines leave through CLI11 with its own code.
int main(int argc, char** argv) {
  CLI::App app{"Stand-in for the publisher's servers, on 127.0.0.1"};
  int port = 18080;
  std::string assets = std::string(BEAMHAND_SOURCE_DIR) + "/assets";
  std::string config;
  std::vector<std::string> settingsFiles;
  devserver::Options opt;
  std::vector<std::string> delays, failures, garbled;
  bool lenient = false;
  app.add_option("--port", port, "port on 127.0.0.1; 0 picks a free one")
      ->check(CLI::Range(0, 65535));
  app.add_option("--assets", assets, "assets folder (settings/default.json, remote/config.json)");
  app.add_option("--config", config,
                 "remote configuration file (default: ASSETS/remote/config.json)");
  app.add_option("--settings", settingsFiles,
                 "settings files read over ASSETS/settings/default.json");
  app.add_option("--city-id", opt.cityId, "city id that both IP lookups report");
  app.add_option("--delay-ms", opt.delayMs, "delay before every answer")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--delay", delays, "PATH=MS: extra delay for one path");
  app.add_option("--fail", failures, "PATH=STATUS: answer one path with this HTTP status");
  app.add_option("--garble", garbled, "PATH: answer one path with text that is no ciphertext");
  app.add_option("--tls-cert", opt.tlsCert,
                 "serve HTTPS with this PEM certificate (with --tls-key)");
  app.add_option("--tls-key", opt.tlsKey, "the certificate's PEM private key");
  app.add_option("--id-code", opt.idReplyCode,
                 "answer every well-formed identity check with this code (91001: mismatch)");
  app.add_flag("--ads-on", opt.adsOn,
               "serve the configuration with interstitials, banner and rewarded videos on");
  app.add_flag("--lenient", lenient, "accept verification bodies in any field order and spacing");
  // Returns from main by itself on --help or a parse error. The variables bound above hold the
  // user's values only after this line.
  CLI11_PARSE(app, argc, argv);

  if (!parseRouteValues(delays, opt.routeDelayMs, "--delay") ||
      !parseRouteValues(failures, opt.routeFailStatus, "--fail"))
    return 2;
  opt.garbledRoutes.insert(garbled.begin(), garbled.end());
  // True when exactly one of the two is given. The server looks only at the certificate, so a key
  // on its own would otherwise end in plain HTTP without a word.
  if (opt.tlsCert.empty() != opt.tlsKey.empty()) {
    std::fprintf(stderr, "devserver: --tls-cert and --tls-key go together\n");
    return 2;
  }
  opt.strictBodies = !lenient;
  opt.configFile = config.empty() ? std::filesystem::path(assets) / "remote" / "config.json"
                                  : std::filesystem::path(config);

  eng::Settings settings;
  std::vector<std::filesystem::path> files = {std::filesystem::path(assets) / "settings" /
                                              "default.json"};
  // The default file comes first and the --settings files follow in command-line order, because
  // each is loaded over the ones before it.
  files.insert(files.end(), settingsFiles.begin(), settingsFiles.end());
  for (const auto& f : files) {
    if (auto err = settings.load(f)) {
      std::fprintf(stderr, "devserver: %s\n", err->message().c_str());
      return 2;
    }
  }
  opt.cipherPassphrase = settings.getString("cipher.passphrase");
  opt.cipherIv = settings.getString("cipher.iv");
  opt.gatewayKey = settings.getString("gateway.app_key");
  opt.gatewaySecret = settings.getString("gateway.app_secret");
  // CBC needs an initialisation vector of one AES block, 16 bytes. Checking at startup gives one
  // clear message instead of a failure on each encrypted request.
  if (opt.cipherIv.size() != 16) {
    std::fprintf(stderr, "devserver: setting cipher.iv must be 16 bytes, it has %zu\n",
                 opt.cipherIv.size());
    return 2;
  }

  // Signals are taken by one thread that stops the server; the others never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Must happen before any thread is started, because new threads inherit this mask. A thread
  // without it could take the signal and end the process by the default action.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  devserver::Server server(opt);
  int bound = server.bind(port);
  if (bound < 0) {
    if (!opt.tlsCert.empty())
      std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d, or cannot read %s / %s\n",
                   port, opt.tlsCert.c_str(), opt.tlsKey.c_str());
    else
      std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("listening port=%d\n", bound);
  // Stdout is fully buffered when it is a pipe, so without the flush a program waiting for this
  // line would not see it.
  std::fflush(stdout);

  // Ends at once on a signal: idle keep-alive connections would otherwise hold a graceful
  // stop for seconds, and nothing here needs finishing.
  std::thread([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    eng::logInfo("devserver stopped by signal {}", sig);
    // _Exit does not flush stdio buffers, so this has to come first.
    std::fflush(nullptr);
    std::_Exit(0);
  }).detach();
  // Blocks while serving. A signal ends the process from the thread above, so the lines below are
  // reached only when serving ends some other way.
  if (!server.run()) {
    std::fprintf(stderr, "devserver: serving failed\n");
    return 1;
  }
  return 0;
}
