/*
 * Runs the dev server as a child process for as long as the object lives: the constructor starts
 * it and reads its port from the first line of output, and the destructor stops it and deletes its
 * log. Failures are not thrown but left as a message in error_, so look there before using the
 * url. Standard output comes back through a pipe, and standard error goes to the temporary file
 * that the log is read from.
 */
#include "tests/support/devserver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace beamhand::test {

std::string DevServerProcess::binaryPath() {
  const char* dir = std::getenv("BEAMHAND_BIN_DIR");
  // The environment variable wins when it is set and not empty; otherwise the compile-time macro
  // of the same name is used.
  std::string base = dir && *dir ? dir : BEAMHAND_BIN_DIR;
  return base + "/tools/devserver/devserver";
}

DevServerProcess::DevServerProcess(std::vector<std::string> args) {
  std::string bin = binaryPath();
  if (access(bin.c_str(), X_OK) != 0) {
    error_ = "no devserver binary at " + bin + " (build the devserver target)";
    return;
  }
  char logTemplate[] = "/tmp/beamhand-devserver-XXXXXX";
  int logFd = mkstemp(logTemplate);
  if (logFd < 0) {
    error_ = "cannot make a log file";
    return;
  }
  logPath_ = logTemplate;
  int out[2];
  if (pipe(out) != 0) {
    close(logFd);
    error_ = "pipe failed";
    return;
  }

  for (const auto& a : args) tls_ = tls_ || a == "--tls-cert";
  std::vector<std::string> argv = {bin, "--port", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers refer into argv's strings, so argv must not change before the exec. They are
  // built before the fork because allocating in the child would not be async-signal-safe.
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  // fork rather than posix_spawn: the child asks to die with the test, so a test that
  // crashes leaves no server behind. Only async-signal-safe calls before exec.
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would ever come; a changed
    // parent id reveals that case.
    if (getppid() != parent) _exit(127);
    dup2(out[1], STDOUT_FILENO);
    dup2(logFd, STDERR_FILENO);
    close(out[0]);
    execv(bin.c_str(), cargv.data());
    _exit(127);
  }
  // While the parent held this write end open, the read below would never see end of file if the
  // child exited early.
  close(out[1]);
  close(logFd);
  if (pid_ < 0) {
    pid_ = -1;
    close(out[0]);
    error_ = "cannot start " + bin;
    return;
  }

  // The first line is "listening port=N".
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // Waiting at most 100 ms at a time lets the loop recheck its deadline when the server stays
    // silent.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  const std::string prefix = "listening port=";
  if (line.rfind(prefix, 0) == 0) port_ = std::atoi(line.c_str() + prefix.size());
  if (port_ <= 0)
    error_ = "devserver did not report its port; first output: '" + line + "'; log: " + log();
}

DevServerProcess::~DevServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Zero means the child is still running. After five seconds it is killed, and the blocking
    // wait then reaps it so that no zombie remains.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (!logPath_.empty()) unlink(logPath_.c_str());
}

std::string DevServerProcess::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

std::string DevServerProcess::log() const {
  std::ifstream in(logPath_);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace beamhand::test
