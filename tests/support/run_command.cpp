/*
 * Runs a command through popen, collecting its output before its exit status.
 */
#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace kaiwa::testing {

CommandOutcome runCommand(const std::string& command) {
  CommandOutcome outcome;
  FILE* pipe = popen((command + " </dev/null").c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  // Read to the end before pclose, which closes the pipe a command may still be writing to.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
  const int status = pclose(pipe);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

}  // namespace kaiwa::testing
