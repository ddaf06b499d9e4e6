#pragma once
// A fresh engine run in private folders, the loopback asset server, and an assets service on a test
// configuration; Pump stands in for the frame loop.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "kit/halvix/assets/AssetsService.h"
#include "kit/halvix/assets/AssetsTypes.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "kit/halvix/core_files/KitFolders.h"
#include "tools/asset_server/AssetServer.h"

class AssetsFixture : public KitFolders {
 protected:
  void SetUp() override {
    KitFolders::SetUp();
    // The packaged configuration, so the kit's logger keeps information lines as the game's does.
    std::filesystem::create_directories(assets() / "Core");
    std::filesystem::copy_file(std::filesystem::path(GM_ASSETS_DIR) / "Core/config.json",
                               assets() / "Core/config.json");
    Halvix::Assets::AssetsTypes::Register();
    ASSERT_TRUE(server_.Start());
    config_ = std::make_shared<Halvix::Assets::AssetsConfig>();
    config_->serverConfig.url = server_.Url("/files/");
    config_->timeout = 2000;
    service_ = std::make_unique<Halvix::Assets::AssetsService>();
    service_->SetConfigForTests(config_);
  }
  void TearDown() override {
    service_.reset();
    server_.Stop();
    KitFolders::TearDown();
  }

  // Runs the main-thread queue until done() or the time is up.
  static bool Pump(const std::function<bool()>& done,
                   std::chrono::milliseconds max = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + max;
    while (std::chrono::steady_clock::now() < end) {
      Halvix::Utility::ThreadUtility::InvokeAwaitingCallbacks();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // The outcome of one DownloadTemporaryResource.
  struct Outcome {
    int succeeded = 0, failed = 0;
    std::shared_ptr<Halvix::Assets::AssetFileDownloadRequest> request;
    bool nullRequest = false;
    float lastProgress = 0;
  };
  std::shared_ptr<Outcome> DownloadTemporary(const std::string& url, uint32_t version = 1) {
    auto o = std::make_shared<Outcome>();
    service_->DownloadTemporaryResource(
        url, version, [o](float p) { o->lastProgress = p; },
        [o](const auto& r) {
          ++o->succeeded;
          o->request = r;
        },
        [o](const auto& r) {
          ++o->failed;
          o->request = r;
          o->nullRequest = r == nullptr;
        });
    return o;
  }
  bool Finish(const std::shared_ptr<Outcome>& o) {
    return Pump([&] { return o->succeeded + o->failed > 0; });
  }

  std::filesystem::path temp() const { return persistent() / "Temp"; }
  // Every name under the folder, hidden partial files included.
  static size_t FilesUnder(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return 0;
    size_t n = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) n += e.is_regular_file();
    return n;
  }

  gm::tools::AssetServer server_;
  std::shared_ptr<Halvix::Assets::AssetsConfig> config_;
  std::unique_ptr<Halvix::Assets::AssetsService> service_;
};
