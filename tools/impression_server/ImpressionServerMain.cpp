// gm_impression_server [--port N] [--script LIST] [--log FILE]: the impression-data server on 127.0.0.1;
// prints its base URL (for "servers.impressions"). LIST: comma-separated answers in order ("500,200,400",
// "200:notjson", "200:error", "stall"); afterwards every request gets 200 {"status": "ok"}. Each request is
// appended to FILE (or stdout) as one JSON line: {"path", "status", "body"}.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "tools/impression_server/ImpressionServer.h"

namespace {
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // The cast to unsigned char in the condition keeps UTF-8 bytes such as 0xC3 out of this
      // branch, since they are negative where char is signed. The escape needs six characters and
      // a terminator, which fit in buf.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string scriptText, logFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--port") {
      port = std::atoi(argv[i + 1]);
    } else if (flag == "--script") {
      scriptText = argv[i + 1];
    } else if (flag == "--log") {
      logFile = argv[i + 1];
    } else {
      std::fprintf(stderr, "gm_impression_server: unknown flag %s\n", argv[i]);
      return 2;
    }
  }
  // argc counts the program name too, so complete pairs make it odd: "--port 80" gives 3. An even
  // count means a last flag without a value, which the loop above did not look at.
  if (argc % 2 == 0) {
    std::fprintf(stderr, "usage: gm_impression_server [--port N] [--script LIST] [--log FILE]\n");
    return 2;
  }
  auto script = gm::tools::ImpressionServer::ParseScript(scriptText);
  if (!script) {
    std::fprintf(stderr, "gm_impression_server: bad --script %s\n", scriptText.c_str());
    return 2;
  }
  gm::tools::ImpressionServer server(*script);
  std::mutex logMutex;
  std::ofstream log;
  if (!logFile.empty()) {
    // Append mode keeps the lines of earlier runs.
    log.open(logFile, std::ios::app);
    if (!log) {
      std::fprintf(stderr, "gm_impression_server: cannot write %s\n", logFile.c_str());
      return 2;
    }
  }
  // Set before Start, so the first request is already logged.
  server.OnRequest([&](const gm::tools::ImpressionServer::Request& r) {
    // Handlers on several threads may call this at once; the lock keeps their lines from mixing.
    std::lock_guard lock(logMutex);
    std::string line = "{\"path\": " + Quote(r.path) + ", \"status\": " + std::to_string(r.status) +
                       ", \"body\": " + Quote(r.body) + "}\n";
    if (log.is_open()) {
      log << line;
      // Flushed line by line, so a reader can follow the log while the process runs.
      log.flush();
    } else {
      std::fputs(line.c_str(), stdout);
      std::fflush(stdout);
    }
  });
  if (!server.Start(port)) {
    std::fprintf(stderr, "gm_impression_server: cannot listen on port %d\n", port);
    return 1;
  }
  std::printf("%s\n", server.Url().c_str());
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
