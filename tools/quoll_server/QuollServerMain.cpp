// gm_quoll_server --script FILE [--port N] [--log FILE]: serves the scripted answers on 127.0.0.1 (see
// QuollServer) and prints its address.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tools/quoll_server/QuollServer.h"

int main(int argc, char** argv) {
  std::string script, log;
  int port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--script")
      script = argv[i + 1];
    else if (flag == "--port")
      port = std::atoi(argv[i + 1]);
    else if (flag == "--log")
      log = argv[i + 1];
    else {
      std::fprintf(stderr, "gm_quoll_server: unknown flag %s\n", argv[i]);
      return 2;
    }
  }
  gm::tools::QuollServer server;
  // Without a script the server still runs and gives the default answers of Next.
  if (!script.empty()) {
    // Binary mode keeps the bytes of the file unchanged on Windows too.
    std::ifstream in(script, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // When the file could not be opened, LoadScript is not called and error stays empty, so the
    // message below tells the two cases apart by the state of in.
    if (!in || !server.LoadScript(text.str(), error)) {
      std::fprintf(stderr, "gm_quoll_server: %s: %s\n", script.c_str(), in ? error.c_str() : "cannot read");
      return 2;
    }
  }
  if (!log.empty()) server.LogTo(log);
  // Comes after LoadScript and LogTo, so the first request already finds its script and log file.
  if (!server.Start(port)) {
    std::fprintf(stderr, "gm_quoll_server: cannot listen on port %d\n", port);
    return 1;
  }
  std::printf("%s\n", server.Url("/").c_str());
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
