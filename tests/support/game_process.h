#pragma once
// Runs the game binary (or any command) the way a player's shell would, for tests of the
// command line: stdout is captured, stderr goes to a file that is read back.
#include <filesystem>
#include <string>

namespace testsupport {

struct CommandResult {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out, err;
};

std::filesystem::path gameBinary();
// `command` is run by the shell; its stderr is redirected to `errFile`.
CommandResult runCommand(const std::string& command, const std::filesystem::path& errFile);

}  // namespace testsupport
