// gm_remote_config_server --values FILE [--port N]: serves the remote values of FILE (one JSON object of key
// to string) on 127.0.0.1; prints its base URL. Paths: /config, /status/N, /stall, /garbage, /slow/S.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tools/remote_config_server/RemoteConfigServer.h"

int main(int argc, char** argv) {
  std::string file;
  int port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--values") {
      file = argv[i + 1];
    } else if (flag == "--port") {
      port = std::atoi(argv[i + 1]);
    } else {
      std::fprintf(stderr, "gm_remote_config_server: unknown flag %s\n", argv[i]);
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: gm_remote_config_server --values FILE [--port N]\n");
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "gm_remote_config_server: cannot read %s\n", file.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  gm::tools::RemoteConfigServer server(text.str());
  if (!server.Start(port)) {
    std::fprintf(stderr, "gm_remote_config_server: cannot listen on port %d\n", port);
    return 1;
  }
  std::printf("%s\n", server.Url("/config").c_str());
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
