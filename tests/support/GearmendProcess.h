#pragma once
// Runs the real gearmend binary for the command-line and scenario tests.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace gm::testing {

struct GearmendResult {
  int code;
  std::string output;  // stdout and stderr together
};

// A shell command with its exit code and output.
inline GearmendResult RunShell(const std::string& cmd) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  std::string out;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  int status = p ? pclose(p) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline GearmendResult RunGearmend(const std::string& args) {
  return RunShell(std::string(GM_BIN_DIR) + "/gearmend " + args);
}

}  // namespace gm::testing
