// gm_asset_fetch DATA_DIR URL [VERSION]: downloads one temporary resource through the assets service into
// DATA_DIR's cache; exit 0 on success, 1 on failure. Prints "started" once the download runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "kit/halvix/assets/AssetsService.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "platform/core/Engine.h"
#include "platform/files/AppFolders.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gm_asset_fetch DATA_DIR URL [VERSION]\n");
    return 2;
  }
  gm::Engine engine;
  gm::AppFolders::SetPersistent(argv[1]);
  Halvix::Assets::AssetsService service;
  int result = -1;
  service.DownloadTemporaryResource(
      argv[2], argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 1, {}, [&](const auto&) { result = 0; },
      [&](const auto&) { result = 1; });
  std::printf("started\n");
  std::fflush(stdout);
  while (result < 0) {
    Halvix::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return result;
}
