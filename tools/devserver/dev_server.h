#pragma once
// Stand-in for the publisher's servers on 127.0.0.1: the remote configuration, the
// verification server's two encrypted endpoints, the API gateway's two signed endpoints and
// the two web pages. Secrets come from the same settings file the game reads.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace devserver {

struct Options {
  std::filesystem::path configFile;  // served byte for byte, re-read on every request
  std::string cipherPassphrase;
  std::string cipherIv;
  std::string gatewayKey;
  std::string gatewaySecret;
  std::string cityId = "110000";               // what both IP lookups report
  int delayMs = 0;                             // before every answer
  std::map<std::string, int> routeDelayMs;     // path -> extra delay
  std::map<std::string, int> routeFailStatus;  // path -> HTTP status answered instead
  std::set<std::string> garbledRoutes;         // paths answered with text that is no ciphertext
  // Both set: serve HTTPS with this certificate and key (PEM files), else plain HTTP.
  std::filesystem::path tlsCert;
  std::filesystem::path tlsKey;
  int idReplyCode = 0;  // when set, every well-formed identity check is answered with it
  // The configuration is served with interstitials, banner and rewarded videos switched on.
  bool adsOn = false;
  // Verification bodies must be exactly the game's serialisation (field order, no spaces).
  bool strictBodies = true;
};

class Server {
 public:
  explicit Server(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port); the bound port, or -1.
  int bind(int port);
  // Serves until stop(); false if serving could not start.
  bool run();
  // Safe from any thread.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
