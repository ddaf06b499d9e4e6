// gm_asset_server --dir FOLDER [--port N]: serves the folder on 127.0.0.1 in the modes AssetServer lists.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/asset_server/AssetServer.h"

int main(int argc, char** argv) {
  std::string dir;
  int port = 0;
  // Flags are read in pairs, so i + 1 < argc keeps argv[i + 1] in range. A lone "--dir" never
  // enters the loop, leaves dir empty and ends at the usage text.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--dir")
      dir = argv[i + 1];
    else if (flag == "--port")
      port = std::atoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "gm_asset_server: unknown flag %s\n", argv[i]);
      return 2;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: gm_asset_server --dir FOLDER [--port N]\n");
    return 2;
  }
  gm::tools::AssetServer server;
  server.ServeFolder(dir);
  if (!server.Start(port)) {
    std::fprintf(stderr, "gm_asset_server: cannot listen on port %d\n", port);
    return 1;
  }
  std::printf("%s\n", server.Url("/").c_str());
  // A piped stdout is usually buffered in blocks; without the flush the address would stay there
  // while the loop below runs on.
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
