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

// Runs gearmend once on dataDir with the privacy dialog answered at once, so later runs on it start with the
// consent stored and no dialog over the game (and no pause while it is up).
inline GearmendResult SeedConsent(const std::string& dataDir) {
  const std::string settings = dataDir + "-consent.json", script = dataDir + "-consent-script.json";
  auto write = [](const std::string& path, const char* text) {
    if (FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs(text, f);
      std::fclose(f);
    }
  };
  write(settings, R"({"consent": {"answer": "accept", "after_s": 0}})");
  // The answer comes back through the natives' thread: wait for the stored status, not a number of frames.
  write(script, R"([{"wait": {"pref": "consent_status_Analytics"}, "timeout": 30}])");
  return RunGearmend("--headless --frames 0 --settings " + settings + " --script " + script + " --data-dir " +
                     dataDir);
}

}  // namespace gm::testing
