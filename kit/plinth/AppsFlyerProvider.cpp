/*
 * Starts the attribution SDK and turns its answer about the install into analytics properties, a
 * stored ad source and an event. Receiver posts the SDK's callbacks to the main thread, where
 * onConversionDataSuccess() or onConversionDataFail() ends the wait; ConversionTimeout() calls the
 * latter itself when nothing has come. Both set hasConversionData_ and raise
 * ReceivedConversionData, so that flag means the wait is over, not that data exists:
 * conversionData_ tells that.
 */
#include "kit/plinth/AppsFlyerProvider.h"

#include <exception>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/Log.h"
#include "kit/plinth/IFirebaseService.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/PlinthCoreModules.h"
#include "platform/core/Console.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/MediationSdk.h"

namespace Tarnwick {

namespace {
using Halvix::Firebase::IFirebaseService;

// The SDK's listener: each callback goes to the main thread and is dropped once the provider is gone.
class Receiver : public gm::AttributionSdk::Receiver {
 public:
  explicit Receiver(gm::Ref<AppsFlyerProvider> provider)
      : provider_(std::make_shared<gm::Ref<AppsFlyerProvider>>(provider)) {}
  void onConversionDataSuccess(const std::string& data) override {
    Post([data](AppsFlyerProvider& p) { p.onConversionDataSuccess(data); });
  }
  void onConversionDataFail(const std::string& error) override {
    Post([error](AppsFlyerProvider& p) { p.onConversionDataFail(error); });
  }
  void onAppOpenAttribution(const std::string& data) override {
    Post([data](AppsFlyerProvider&) { gm::Console::Info("onAppOpenAttribution: " + data); });
  }
  void onAppOpenAttributionFailure(const std::string& error) override {
    Post([error](AppsFlyerProvider&) { gm::Console::Info("onAppOpenAttributionFailure: " + error); });
  }

 private:
  // The Ref sits behind a shared_ptr, so the calling thread copies only that pointer, and the Ref
  // is read on the main thread.
  void Post(std::function<void(AppsFlyerProvider&)> call) {
    auto provider = provider_;
    // The engine's queue: the SDK joins its threads by the end of each frame, so the engine is there.
    gm::MainThreadQueue::Engine().Post([provider, call] {
      if (AppsFlyerProvider* p = provider->Get()) call(*p);
    });
  }
  std::shared_ptr<gm::Ref<AppsFlyerProvider>> provider_;
};

void SetUserProperty(const std::string& name, const std::string& value) {
  // Without an analytics service the property is dropped, not kept for later.
  if (auto analytics = Halvix::Core::GetService<IFirebaseService>())
    analytics->SetUserPropertyString(name, value);
}
}  // namespace

void AppsFlyerProvider::Initialize(const std::string&, const std::string& devKey) {
  gm::Console::Info("START APPS FLYER INITIALIZE ");
  gm::AttributionSdk& sdk = gm::AttributionSdk::Get();
  sdk.InitSdk(devKey, std::make_shared<Receiver>(gm::Ref<AppsFlyerProvider>(this)));
  // The customer id is set before StartSdk(), and only if the app instance id has already arrived;
  // one that comes later is not passed on here.
  if (auto analytics = Halvix::Core::GetService<IFirebaseService>();
      analytics && !analytics->AppInstanceId().empty())
    sdk.SetCustomerUserId(analytics->AppInstanceId());
  sdk.StartSdk();
  sdk.StartAdRevenue();
  StartRoutine(ConversionTimeout());
  // The data goes out at once if the core is already up; the subscription covers a core that
  // finishes later.
  if (Halvix::Core::IsInitialized()) SendAdditionalData();
  Halvix::Core::InitializationSucceeded.Add(this, &AppsFlyerProvider::SendAdditionalData);
  gm::Console::Info("END APPS FLYER INITIALIZE ");
}

gm::Routine AppsFlyerProvider::ConversionTimeout() {
  co_await gm::WaitRealSeconds(ConversionTimeoutSeconds);
  // Data that comes after the timeout is still processed, so "unknown" can be replaced and the
  // event raised again.
  if (!hasConversionData_) onConversionDataFail("timeout");
}

void AppsFlyerProvider::AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                              const Data& parameters) {
  gm::AttributionSdk::Get().AttributeAndOpenStore(appId, campaign, parameters);
}

AppsFlyerProvider::Data AppsFlyerProvider::AdditionalData() {
  // The facade's mediation adapter is fixed to IronSourceProvider ("IS"; "AL" names the other one).
  return {{"plinth", std::string(Plinth::Version) + " IS"},
          {"cp", PlinthCoreModules::VersionOf(PlinthCoreModules::CrossPromotion) + "," +
                     PlinthCoreModules::VersionOf(PlinthCoreModules::QuollConnector)},
          {"ads", PlinthCoreModules::VersionOf(PlinthCoreModules::Advertisements)},
          {"med", gm::MediationSdk::kPluginVersion}};
}

void AppsFlyerProvider::SendAdditionalData() {
  // Standard exceptions are logged and held here, so they reach neither Initialize() nor the code
  // raising the core's event.
  try {
    gm::AttributionSdk::Get().SetAdditionalData(AdditionalData());
  } catch (const std::exception& e) {
    Halvix::Log::Error(std::string("AppsFlyerProvider :: SendAdditionalData Problem with ") + e.what());
    Halvix::Log::Error(std::string("Error while sending AppsFlyer Additional Metadata.\n") + e.what() + "\n");
  }
}

std::optional<AppsFlyerProvider::Data> AppsFlyerProvider::ParseConversionData(std::string_view text,
                                                                              std::string& error) {
  // The limit is checked before parsing: 64 * 1024 = 65536 bytes still pass, 65537 do not.
  if (text.size() > MaxConversionDataBytes) {
    error = "the conversion data is larger than " + std::to_string(MaxConversionDataBytes) + " bytes";
    return std::nullopt;
  }
  // With exceptions off, malformed text gives a discarded value, which the object test below turns
  // away.
  gm::Json json = gm::Json::parse(text, nullptr, false);
  if (!json.is_object()) {
    error = "the conversion data is not a JSON object";
    return std::nullopt;
  }
  Data data;
  // For example {"a":"x","b":null,"c":12,"d":[1,2]} gives "x", "", "12" and "[1,2]". The replace
  // handler keeps dump from throwing on invalid UTF-8.
  for (const auto& [key, value] : json.items()) {
    if (value.is_string())
      data[key] = value.get<std::string>();
    else if (value.is_null())
      data[key] = "";
    else
      data[key] = value.dump(-1, ' ', false, gm::Json::error_handler_t::replace);
  }
  return data;
}

void AppsFlyerProvider::onConversionDataSuccess(const std::string& conversionData) {
  std::string error;
  // Text that cannot be parsed leaves conversionData_ empty and the properties untouched, yet the
  // wait still ends below.
  conversionData_ = ParseConversionData(conversionData, error);
  if (!conversionData_) {
    gm::Console::Warning("AppsFlyerProvider :: onConversionDataSuccess :: " + error);
  } else {
    const Data& d = *conversionData_;
    auto get = [&d](const char* key) {
      auto it = d.find(key);
      return it == d.end() ? std::string() : it->second;
    };
    // Status "Non-organic" with media_source "net_a" gives "net_a"; status "Organic" gives
    // "organic". Without af_status neither the property nor the stored source changes.
    if (const std::string status = get("af_status"); !status.empty()) {
      std::string source = "organic";
      if (status == "Non-organic" && d.count("media_source")) source = get("media_source");
      SetUserProperty("ad_network", source);
      gm::PreferenceStore::Instance().SetString(AdSourceKey, source);
    }
    if (const std::string campaign = get("campaign"); !campaign.empty())
      SetUserProperty("campaign", campaign);
  }
  hasConversionData_ = true;
  ReceivedConversionData.Raise();
}

void AppsFlyerProvider::onConversionDataFail(const std::string& error) {
  gm::Console::Info("AppsFlyerProvider :: onConversionDataFail :: " + error);
  // The stored ad source and any earlier conversionData_ are left as they are.
  SetUserProperty("ad_network", "unknown");
  hasConversionData_ = true;
  ReceivedConversionData.Raise();
}

}  // namespace Tarnwick
