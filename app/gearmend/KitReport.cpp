/*
 * Builds the report's sections by reading the kit's services, the platform's systems and the game,
 * and copying what they hold into JSON. Nothing is kept between calls, so the sections do not
 * depend on each other's order. Where a section rests on a single service or overlay that is
 * absent, it is null. Daily and Analytics draw on several sources and return an object in any
 * case, with empty lists, false values or left-out keys for the sources that are absent.
 */
#include "app/gearmend/KitReport.h"

#include "app/gearmend/GameHooks.h"

#include "kit/halvix/core/Core.h"
#include "kit/halvix/crosspromo/CrossPromoService.h"
#include "kit/halvix/privacy/ConsentService.h"
#include "kit/halvix/privacy/IAdvertisingIdService.h"
#include "kit/plinth/AdvertisingIdService.h"
#include "kit/plinth/AppsFlyerProvider.h"
#include "kit/plinth/IFirebaseRemoteConfigService.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/TesterGUI.h"
#include "platform/android/UrlOpener.h"
#include "platform/core/Engine.h"
#include "platform/core/WallClock.h"
#include "platform/render/ImmediateGui.h"
#include "platform/sdk/AnalyticsBackend.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/SocialSdk.h"

#ifdef GM_WITH_GAME
#include "game/daily/DailyQuests.h"
#include "game/daily/RewardData.h"
#endif

namespace gearmend_app {

using namespace Halvix;

gm::Json KitReport::Consent() {
  auto service = Core::GetService<Privacy::ConsentService>();
  if (!service) return nullptr;
  gm::Json out = gm::Json::object();
  // Walks the whole list of types, so each has a key in the report whatever its status.
  for (Privacy::ConsentType t : Privacy::ConsentTypeValues)
    out[Privacy::ToString(t)] = Privacy::ToString(service->GetConsentStatus(t));
  return out;
}

gm::Json KitReport::RemoteConfig() {
  auto service = Core::GetService<Firebase::IFirebaseRemoteConfigService>();
  if (!service) return nullptr;
  gm::Json values = gm::Json::object();
  // The values are copied even while "loaded" is false, so a reader has to take them together with
  // the two flags below.
  for (const auto& [k, v] : service->RemoteConfig()) values[k] = v;
  return {{"initialized", service->IsRemoteConfigInitialized()},
          {"loaded", service->IsRemoteConfigLoaded()},
          {"values", values}};
}

gm::Json KitReport::AdvertisingId() {
  auto service = Core::GetService<AdvertisingId::AdvertisingIdService>();
  if (!service) return nullptr;
  // No cached info means no answer has come yet. "supported" is false then as well, so only
  // "answered" tells a pending answer from a device without support.
  const auto info = service->CachedInfo();
  return {{"answered", info.has_value()},
          {"supported", info ? info->IsSupported : false},
          {"consent", Privacy::ToString(service->GetCachedConsentStatus())}};
}

gm::Json KitReport::CrossPromotion() {
  auto service = Core::GetService<CrossPromo::CrossPromoService>();
  if (!service) return nullptr;
  gm::Json units = gm::Json::array(), events = gm::Json::array(), served = gm::Json::array();
  // Units are visited by number, 0 to 3, so this bound has to follow the AdUnit enum. A unit is
  // listed only when it has a controller and that controller is available.
  for (int u = 0; u < 4; ++u)
    if (auto* c = service->GetController(static_cast<CrossPromo::AdUnit>(u)); c && c->IsAvailable())
      units.push_back(std::string(CrossPromo::AdUnitName(static_cast<CrossPromo::AdUnit>(u))));
  for (const auto& e : service->ReportedEvents())
    events.push_back(
        {{"kind", e.kind}, {"unit", std::string(CrossPromo::AdUnitName(e.unit))}, {"app", e.promotedAppId}});
  // Served ads are listed apart from the events, so an ad that was served but led to no event
  // still shows.
  for (const auto& e : service->ServedAds())
    served.push_back({{"unit", std::string(CrossPromo::AdUnitName(e.unit))}, {"app", e.promotedAppId}});
  return {{"started", service->HasStarted()}, {"units", units}, {"served", served}, {"events", events}};
}

gm::Json KitReport::OpenedUrls() {
  // Starting from an explicit array makes a run that opened nothing report [] and not null.
  gm::Json out = gm::Json::array();
  for (const auto& url : gm::UrlOpener::Opened()) out.push_back(url);
  return out;
}

gm::Json KitReport::TesterOverlay() {
  Tarnwick::TesterGUI* t = Tarnwick::TesterGUI::Instance();
  if (!t) return nullptr;
  return {{"open", !t->Hidden()}, {"buttons_drawn", gm::ImmediateGui::Get().buttonsDrawn()}};
}

// The daily section: one key per kind of daily content, each in its own block.
gm::Json KitReport::Daily() {
  gm::Json out = gm::Json::object();
  out["now"] = gm::WallClock::LocalNow().ToIso();
  // Quests: today's selection, in order.
  out["quests"] = gm::Json::array();
  // Daily cars in unlock order with their unlock times; the reminders pending on the device.
  out["cars"] = GameHooks::DailyCars();
  out["notifications"] = GameHooks::PendingNotifications();
#ifdef GM_WITH_GAME
  // Replaces the empty list set above; with no DailyQuests instance the key stays []. "coins_paid"
  // exists only in builds with the game.
  if (auto* quests = Gearmend::DailyQuests::Instance()) out["quests"] = quests->Report();
  out["coins_paid"] = Gearmend::RewardData::PaidThisRun();
#endif
  return out;
}

// The analytics section: what went out and what waits, the held state, attribution and the social SDK.
gm::Json KitReport::Analytics() {
  gm::Json out = gm::Json::object();
  gm::Engine* engine = gm::Engine::Current();
  // Either the engine or its backend may be absent. The uses below test this pointer first, so the
  // keys stay in place with empty lists, zero or false.
  gm::AnalyticsBackend* backend = engine ? engine->FindSystem<gm::AnalyticsBackend>() : nullptr;
  // Keeps only records of kind "event". With two events and one record of another kind waiting,
  // "events_queued" has two entries while "records_queued" is 3.
  auto events = [](const std::vector<gm::AnalyticsBackend::Record>& records) {
    gm::Json list = gm::Json::array();
    for (const auto& r : records)
      if (r.kind == "event") list.push_back({{"name", r.name}, {"parameters", r.value}});
    return list;
  };
  // Copied once, so the list and the count taken from it describe the same moment even if the
  // queue changes meanwhile.
  const auto queued = backend ? backend->Queued() : std::vector<gm::AnalyticsBackend::Record>{};
  out["events_sent"] = events(backend ? backend->Sent() : std::vector<gm::AnalyticsBackend::Record>{});
  out["events_queued"] = events(queued);
  out["records_queued"] = queued.size();
  gm::Json properties = gm::Json::object(), keys = gm::Json::object();
  const gm::Json report = backend ? backend->Report() : gm::Json::object();
  // Without a backend the report is an empty object, and this test skips the loop. Records are
  // sorted by kind and stored under their name, so of two with the same kind and name the later
  // one wins.
  if (report.contains("state"))
    for (const auto& s : report["state"]) {
      if (s["kind"] == "user_property") properties[s["name"].get<std::string>()] = s["value"];
      if (s["kind"] == "custom_key") keys[s["name"].get<std::string>()] = s["value"];
    }
  out["user_properties"] = properties;
  out["custom_keys"] = keys;
  out["collecting"] = {{"analytics", backend && backend->Collecting(gm::AnalyticsBackend::Source::Analytics)},
                       {"crash", backend && backend->Collecting(gm::AnalyticsBackend::Source::Crash)}};
  // Tells only whether an address is configured, not which one.
  out["server"] = backend && !backend->config().url.empty();
  // Attribution: started once the analytics consent was decided; the SDK's state without its keys.
  gm::Json attribution = {{"started", Tarnwick::Plinth::AttributionStarted()}};
  // Without a provider these two keys are left out. With one that holds no data yet,
  // "conversion_data" is null.
  if (Tarnwick::AppsFlyerProvider* p = Tarnwick::Plinth::AppsFlyer()) {
    attribution["has_conversion_data"] = p->HasConversionData();
    attribution["conversion_data"] = p->ConversionData() ? gm::Json(*p->ConversionData()) : gm::Json(nullptr);
  }
  // The engine is asked first, so Get() is reached only when the current engine has this system.
  // The social SDK below is guarded the same way.
  if (engine && engine->FindSystem<gm::AttributionSdk>())
    attribution["sdk"] = gm::AttributionSdk::Get().Report();
  out["attribution"] = attribution;
  if (engine && engine->FindSystem<gm::SocialSdk>()) {
    const gm::SocialSdk& social = gm::SocialSdk::Get();
    // The lists are reported by their size, except the tracking calls, where the latest value
    // counts. The empty() test has to come before back(), which is undefined on an empty
    // container; null therefore means that no tracking call was made.
    out["social"] = {
        {"initialized", social.IsInitialized()},
        {"data_processing_calls", social.dataProcessingCalls().size()},
        {"advertiser_tracking",
         social.trackingCalls().empty() ? gm::Json(nullptr) : gm::Json(social.trackingCalls().back())},
        {"purchases", social.purchases().size()}};
  }
  return out;
}

}  // namespace gearmend_app
