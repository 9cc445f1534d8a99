/*
 * Locates the built game under the compile-time binary directory, and runs shell commands to
 * completion, handing back their exit status, stdout and stderr text.
 */
#include "tests/support/game_process.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace testsupport {

std::filesystem::path gameBinary() {
  return std::filesystem::path(BEAMHAND_BIN_DIR) / "app" / "beamhand";
}

CommandResult runCommand(const std::string& command, const std::filesystem::path& errFile) {
  CommandResult r;
  std::string cmd = command + " 2>" + errFile.string();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Waits for the shell to end before the stderr file is read back below.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  r.err = ss.str();
  return r;
}

}  // namespace testsupport
