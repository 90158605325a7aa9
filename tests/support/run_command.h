#pragma once
// Runs a shell command line for a test and keeps what it printed: for tests of the program's
// verbs, which are run as a user runs them.

#include <string>

namespace kaiwa::testing {

struct CommandOutcome {
  int exit_code = -1;  // -1: it did not exit by itself
  std::string output;  // what it wrote, as the command line redirects it
};

// `command` through the shell, with nothing on its standard input.
CommandOutcome runCommand(const std::string& command);

}  // namespace kaiwa::testing
