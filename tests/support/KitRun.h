#pragma once
// One headless engine run with the kit's services started from a configuration (the packaged one, or one
// written into the run's persistent folder), for the kit tests. The natives answer from their own threads,
// so waits step frames until a condition holds instead of counting frames.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "kit/halvix/core/Core.h"
#include "kit/plinth/PlinthTypes.h"
#include "platform/android/NativeSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"

namespace gm::testing {

class KitRun {
 public:
  // config: the text of Core/config.json for this run; nothing: the packaged one.
  explicit KitRun(const std::filesystem::path& data, std::optional<std::string> config = std::nullopt)
      : engine_(std::make_unique<gm::Engine>()) {
    gm::AppFolders::SetPersistent(data);
    gm::PreferenceStore::Close();
    std::error_code ec;
    std::filesystem::remove(data / "Core" / "config.json", ec);
    if (config) {
      std::filesystem::create_directories(data / "Core");
      std::ofstream(data / "Core" / "config.json", std::ios::binary) << *config;
    }
    Tarnwick::PlinthTypes::Register();
  }
  ~KitRun() {
    engine_.reset();
    gm::PreferenceStore::Close();
  }

  gm::android::NativeSettings& Natives() { return gm::android::NativeSettings::Current(); }

  // Starts the kit; true when it came up.
  bool Start() {
    int result = -1;
    Halvix::Core::Initialize([&](bool ok) { result = ok; });
    return result == 1;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Step();
  }
  // Steps frames until done() holds (true) or seconds of unscaled engine time have passed (false).
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    const double limit = gm::Time::Current().unscaledTime + seconds;
    while (!done()) {
      if (gm::Time::Current().unscaledTime >= limit) return false;
      engine_->Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  double Now() const { return gm::Time::Current().unscaledTime; }

 private:
  std::unique_ptr<gm::Engine> engine_;
};

}  // namespace gm::testing
