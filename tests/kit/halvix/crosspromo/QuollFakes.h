#pragma once
// The kit services the Quoll source and event sender read, as the test sets them, and a unit controller
// that records the waterfalls it is given.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/halvix/crosspromo/IAdUnitController.h"
#include "kit/halvix/crosspromo/QuollEnvironment.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace Halvix::CrossPromo::test {

class FakeConsentService : public Privacy::IConsentService {
 public:
  std::map<Privacy::ConsentType, Privacy::ConsentStatus> statuses;
  Privacy::ConsentStatus GetConsentStatus(Privacy::ConsentType t) override {
    auto it = statuses.find(t);
    return it == statuses.end() ? Privacy::ConsentStatus::Unknown : it->second;
  }
  void SetConsentStatus(Privacy::ConsentType t, Privacy::ConsentStatus s) override { statuses[t] = s; }
  // Sets and announces, as the real service does after a dialog.
  void Change(Privacy::ConsentType t, Privacy::ConsentStatus s) {
    statuses[t] = s;
    ConsentStatusChanged.Raise(t, s);
  }
  gm::Task<Privacy::ConsentViewResult> AskForConsentAsync(Privacy::ConsentType) override {
    return gm::Task<Privacy::ConsentViewResult>::FromResult(Privacy::ConsentViewResult());
  }
  gm::Task<Privacy::ConsentViewResult> OpenConsentManagementAsync() override {
    return gm::Task<Privacy::ConsentViewResult>::FromResult(Privacy::ConsentViewResult());
  }
};

class FakeAdvertisingIdService : public AdvertisingId::IAdvertisingIdService {
 public:
  AdvertisingId::AdvertisingIdInfo answer{true, "8c4f2a9e-1d3b-4e5f-9a7c-2b6d8e0f1a3c",
                                          Privacy::ConsentStatus::Granted, ""};
  int asked = 0;
  gm::Task<AdvertisingId::AdvertisingIdInfo> GetAdvertisingIdInfoAsync() override {
    ++asked;
    return gm::Task<AdvertisingId::AdvertisingIdInfo>::FromResult(answer);
  }
  Privacy::ConsentStatus GetCachedConsentStatus() override { return answer.ConsentStatus; }
};

class RecordingController : public IAdUnitController {
 public:
  std::vector<std::vector<WaterfallEntry>> received;
  bool IsAvailable() const override { return !received.empty(); }
  void Initialize() override {}
  void Deinitialize() override {}
  std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
  void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override { received.push_back(entries); }
  bool IsAdAvailableForPlacement(const std::string&) override { return false; }
  void AdvanceQueue(const std::string&) override {}
};

// Steps the engine until done() holds or seconds of engine time have passed; answers come from the network
// thread, so the loop yields a little between frames.
inline bool StepUntil(gm::Engine& engine, const std::function<bool()>& done, double seconds) {
  const double limit = gm::Time::Current().unscaledTime + seconds;
  while (!done()) {
    if (gm::Time::Current().unscaledTime >= limit) return false;
    engine.Step();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  return true;
}
inline void StepFor(gm::Engine& engine, double seconds) {
  StepUntil(
      engine, [] { return false; }, seconds);
}

}  // namespace Halvix::CrossPromo::test
