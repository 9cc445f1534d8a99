#pragma once
// Runs tools/devserver as a child process on a free loopback port for one test, and ends it
// (by its process id) when the object goes away.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace beamhand::test {

class DevServerProcess {
 public:
  // `args` come after "--port 0". started() tells whether it answered with its port.
  explicit DevServerProcess(std::vector<std::string> args = {});
  ~DevServerProcess();
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;

  bool started() const { return port_ > 0; }
  // Why it did not start, for the test's failure message.
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path ("https" when started with --tls-cert).
  std::string url(std::string_view path = "") const;
  // Everything it wrote to stderr so far (its log).
  std::string log() const;

  static std::string binaryPath();

 private:
  pid_t pid_ = -1;
  bool tls_ = false;
  int port_ = 0;
  std::string error_;
  std::string logPath_;
};

}  // namespace beamhand::test
