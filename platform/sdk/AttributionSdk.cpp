/*
 * Plays an install-attribution SDK inside the engine. InitSdk stores the key and the receiver,
 * StartSdk decides which answer will come and when, and OnPreUpdate builds the conversion data
 * once its time is reached. Deliver calls the receiver on a worker thread, which OnEndOfFrame
 * joins before the frame is over. The remaining calls only record what they were given, for the
 * accessors and Report to show. A small state file holds the device id and, by its presence, tells
 * a first launch from later ones.
 */
#include "platform/sdk/AttributionSdk.h"

#include <chrono>
#include <cstring>
#include <random>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/files/AppFolders.h"
#include "platform/files/FileReader.h"
#include "platform/files/FileWriter.h"
#include "platform/settings/Settings.h"

namespace gm {

AttributionSdk& AttributionSdk::Get() {
  return Engine::Current()->System<AttributionSdk>();
}

AttributionSdk::AttributionSdk() : config_(FromSettings()) {}

AttributionSdk::~AttributionSdk() {
  OnShutdown();
}

AttributionSdk::Config AttributionSdk::FromSettings() {
  Config c;
  // Only an object makes a campaign; a missing entry or a plain string leaves the install organic.
  if (const Json* conversion = Settings::Find("attribution.conversion");
      conversion && conversion->is_object()) {
    c.campaign = true;
    c.mediaSource = Settings::Text("attribution.conversion.media_source", "");
    c.campaignName = Settings::Text("attribution.conversion.campaign", "");
  }
  c.delaySeconds = Settings::Number("attribution.delay_s", c.delaySeconds);
  c.answer = Settings::Bool("attribution.answer", c.answer);
  return c;
}

void AttributionSdk::LoadState() {
  if (stateLoaded_) return;
  // Set before the work, so the file is read once per run. GetAppsFlyerId may come before
  // StartSdk, and a second read would find the file just written and turn a first launch into a
  // later one.
  stateLoaded_ = true;
  const auto file = AppFolders::Persistent() / kStateFile;
  std::string text;
  // A zero result means the text was read. A file that fails here or holds no text device_id
  // counts as a first launch.
  if (!FileReader::ReadLimited(file, 4096, text)) {
    Json state = Json::parse(text, nullptr, false);
    if (state.is_object() && state.contains("device_id") && state["device_id"].is_string()) {
      deviceId_ = state["device_id"].get<std::string>();
      firstLaunch_ = false;
    }
  }
  if (deviceId_.empty()) {
    std::random_device device;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    deviceId_ = std::to_string(ms) + "-" + std::to_string(device()) + std::to_string(device());
  }
  const std::string out = Json{{"device_id", deviceId_}}.dump();
  // A failed write only warns: the id still serves this run, but the next one may not find it.
  if (int err = FileWriter::WriteAtomically(file, out.data(), out.size()))
    Console::Warning("Attribution: cannot keep the device id: " + std::string(std::strerror(err)));
}

std::string AttributionSdk::GetAppsFlyerId() {
  LoadState();
  return deviceId_;
}

void AttributionSdk::InitSdk(const std::string& devKey, std::shared_ptr<Receiver> receiver) {
  devKey_ = devKey;
  receiver_ = std::move(receiver);
  initialized_ = true;
}

void AttributionSdk::StartSdk() {
  // A start before InitSdk has no effect and can be repeated afterwards; a second start is
  // ignored.
  if (!initialized_ || started_) return;
  started_ = true;
  LoadState();
  if (devKey_.empty()) {
    conversionState_ = "failed";
    Deliver([](Receiver& r) { r.onConversionDataFail("the developer key is missing"); });
    return;
  }
  if (!config_.answer) {
    conversionState_ = "never";
    // answerAt_ stays at -1, so OnPreUpdate has nothing to deliver.
    return;
  }
  conversionState_ = "waiting";
  // A negative delay counts as 0. Started at 5.0 with a delay of 1.0, the answer goes out in the
  // first frame whose time is 6.0 or more.
  answerAt_ = Time::Current().unscaledTime + std::max(0.0, config_.delaySeconds);
}

void AttributionSdk::OnPreUpdate() {
  if (answerAt_ < 0 || Time::Current().unscaledTime < answerAt_) return;
  // Disarmed first, so the answer is given once per start.
  answerAt_ = -1;
  Json data = {{"is_first_launch", firstLaunch_}, {"install_time", "2026-01-01 00:00:00.000"}};
  if (config_.campaign) {
    data["af_status"] = "Non-organic";
    data["media_source"] = config_.mediaSource;
    data["campaign"] = config_.campaignName;
  } else {
    data["af_status"] = "Organic";
    data["af_message"] = "organic install";
  }
  conversionState_ = "answered";
  // The JSON becomes text here and moves into the call, so the worker reads no member of this
  // object.
  Deliver([text = data.dump()](Receiver& r) { r.onConversionDataSuccess(text); });
}

void AttributionSdk::Deliver(std::function<void(Receiver&)> call) {
  // The worker shares ownership, so the receiver outlives its call even if InitSdk replaces it
  // meanwhile. Without a receiver the answer is dropped, though conversionState_ has already
  // changed.
  std::shared_ptr<Receiver> receiver = receiver_;
  if (!receiver) return;
  workers_.emplace_back([receiver, call = std::move(call)] { call(*receiver); });
}

// The answer of a frame has been handed over by its end, so it reaches the main thread in the next one.
void AttributionSdk::OnEndOfFrame() {
  // Blocks until each callback returns, so a callback must not wait for the thread that runs this.
  for (auto& w : workers_) w.join();
  workers_.clear();
}

void AttributionSdk::OnShutdown() {
  // Workers are joined first, because destroying a std::thread that is still joinable ends the
  // program.
  OnEndOfFrame();
  receiver_.reset();
}

void AttributionSdk::SetAdditionalData(std::map<std::string, std::string> data) {
  // Every call is kept; Report shows the latest map and the number of calls.
  additionalData_.push_back(std::move(data));
}

void AttributionSdk::AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                           std::map<std::string, std::string> parameters) {
  storeOpenings_.push_back({appId, campaign, std::move(parameters)});
}

Json AttributionSdk::Report() {
  Json additional = additionalData_.empty() ? Json(nullptr) : Json(additionalData_.back());
  Json revenue = Json::array();
  for (const auto& r : adRevenue_)
    revenue.push_back({{"monetization_network", r.monetizationNetwork},
                       {"mediation_network", r.mediationNetwork},
                       {"currency", r.currency},
                       {"revenue", r.revenue},
                       {"parameters", r.parameters}});
  Json stores = Json::array();
  for (const auto& s : storeOpenings_)
    stores.push_back({{"app_id", s.appId}, {"campaign", s.campaign}, {"parameters", s.parameters}});
  // The developer key and the customer user id appear only as given or not given, never by value.
  return {{"initialized", initialized_},
          {"started", started_},
          {"dev_key_given", devKeyGiven()},
          {"customer_user_id_given", !customerUserId_.empty()},
          {"ad_revenue_started", adRevenueStarted_},
          {"conversion", conversionState_},
          {"additional_data", additional},
          {"additional_data_sent", additionalData_.size()},
          {"ad_revenue", revenue},
          {"store_openings", stores}};
}

}  // namespace gm
