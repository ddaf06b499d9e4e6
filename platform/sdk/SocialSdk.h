#pragma once
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace gm {

// The social network's SDK, standing in for the published one: it records what it is told (application id,
// data-processing options, advertiser-tracking flag, purchases) and reports its initialisation from a
// worker thread, posted to the main thread.
class SocialSdk : public EngineSystem {
 public:
  struct Purchase {
    float amount;
    std::string currency;
    std::vector<std::pair<std::string, std::string>> parameters;
  };
  static SocialSdk& Get();
  ~SocialSdk() override;

  void Init(const std::string& appId, std::function<void()> done);
  bool IsInitialized() const { return initialized_; }
  bool initStarted() const { return initStarted_; }
  const std::string& appId() const { return appId_; }
  void SetDataProcessingOptions(std::vector<std::string> options);
  // Each call's options, in order.
  const std::vector<std::vector<std::string>>& dataProcessingCalls() const { return dataProcessing_; }
  void SetAdvertiserTrackingEnabled(bool enabled);
  const std::vector<bool>& trackingCalls() const { return tracking_; }
  void LogPurchase(Purchase purchase) { purchases_.push_back(std::move(purchase)); }
  const std::vector<Purchase>& purchases() const { return purchases_; }

  // The device's answer is handed over by the end of the frame that asked, so it arrives in the next one.
  void OnEndOfFrame() override;
  void OnShutdown() override;

 private:
  bool initStarted_ = false, initialized_ = false;
  std::string appId_;
  std::vector<std::vector<std::string>> dataProcessing_;
  std::vector<bool> tracking_;
  std::vector<Purchase> purchases_;
  std::thread worker_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace gm
