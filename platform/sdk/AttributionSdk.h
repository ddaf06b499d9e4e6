#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/json/Json.h"

namespace gm {

// The install-attribution SDK of the device, standing in for the published one. It starts with a developer
// key (kept, never logged or reported), takes a customer user id, additional data and ad-revenue records
// (kept and listed), and answers the conversion data of the install once it started: organic, or the
// campaign the settings give, after the settings' delay (engine seconds), or never. Without a developer key
// the conversion data fails. Answers come from a worker thread, as the device's SDK calls back; the binding
// moves them to the main thread.
class AttributionSdk : public EngineSystem {
 public:
  // The callbacks of the SDK's conversion listener, called on the SDK's worker thread.
  class Receiver {
   public:
    virtual ~Receiver() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& data) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
  };
  struct Config {
    bool campaign = false;  // false: an organic install
    std::string mediaSource, campaignName;
    double delaySeconds = 1.0;
    bool answer = true;  // false: the conversion data never arrives
  };
  struct AdRevenue {
    std::string monetizationNetwork, mediationNetwork, currency;
    double revenue = 0;
    std::map<std::string, std::string> parameters;
  };
  struct StoreOpening {
    std::string appId, campaign;
    std::map<std::string, std::string> parameters;
  };
  static constexpr const char* kStateFile = "attribution_state.json";

  static AttributionSdk& Get();
  AttributionSdk();
  ~AttributionSdk() override;

  // "attribution.conversion" ("organic" or {"media_source", "campaign"}), "attribution.delay_s",
  // "attribution.answer".
  static Config FromSettings();
  void Configure(Config config) { config_ = std::move(config); }
  const Config& config() const { return config_; }

  void InitSdk(const std::string& devKey, std::shared_ptr<Receiver> receiver);
  void SetCustomerUserId(const std::string& id) { customerUserId_ = id; }
  void StartSdk();
  void StartAdRevenue() { adRevenueStarted_ = true; }
  void SetAdditionalData(std::map<std::string, std::string> data);
  void LogAdRevenue(AdRevenue record) { adRevenue_.push_back(std::move(record)); }
  void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                             std::map<std::string, std::string> parameters);
  // The SDK's id of this device (random, kept in the persistent folder).
  std::string GetAppsFlyerId();

  bool initialized() const { return initialized_; }
  bool started() const { return started_; }
  bool devKeyGiven() const { return !devKey_.empty(); }
  bool adRevenueStarted() const { return adRevenueStarted_; }
  const std::string& customerUserId() const { return customerUserId_; }
  const std::vector<std::map<std::string, std::string>>& additionalData() const { return additionalData_; }
  const std::vector<AdRevenue>& adRevenue() const { return adRevenue_; }
  const std::vector<StoreOpening>& storeOpenings() const { return storeOpenings_; }
  // "waiting", "answered", "failed", "never" or "" before the start.
  const std::string& conversionState() const { return conversionState_; }
  Json Report();

  void OnPreUpdate() override;
  void OnEndOfFrame() override;
  void OnShutdown() override;

 private:
  void LoadState();
  void Deliver(std::function<void(Receiver&)> call);

  Config config_;
  std::string devKey_, customerUserId_, deviceId_;
  bool firstLaunch_ = true, stateLoaded_ = false;
  bool initialized_ = false, started_ = false, adRevenueStarted_ = false;
  std::shared_ptr<Receiver> receiver_;
  std::vector<std::map<std::string, std::string>> additionalData_;
  std::vector<AdRevenue> adRevenue_;
  std::vector<StoreOpening> storeOpenings_;
  std::string conversionState_;
  double answerAt_ = -1;
  std::vector<std::thread> workers_;
};

}  // namespace gm
