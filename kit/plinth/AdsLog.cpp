/*
 * Gathers the run's ad activity in one JSON document that the writers update in place and Report
 * copies out. The document is built on first use: each entry point makes sure it exists, directly
 * or through Video, before touching it. Clear is also registered with the static registry, so the
 * same function creates the empty shape and resets it.
 */
#include "kit/plinth/AdsLog.h"

#include <cmath>

#include "kit/plinth/BannerMechanism.h"
#include "kit/plinth/Plinth.h"
#include "platform/core/StaticRegistry.h"

namespace Tarnwick {

namespace {
gm::Json& State() {
  static gm::Json state;
  return state;
}
void Clear() {
  State() = gm::Json{{"videos", gm::Json::object()},
                     {"interstitials", gm::Json::array()},
                     {"pop_ups", gm::Json::array()},
                     {"impressions", {{"count", 0}, {"revenue", 0.0}, {"by_unit", gm::Json::object()}}}};
}
const bool registered = gm::StaticRegistry::Register(Clear);

// Creates the placement's six zero counters on first use, so the writers can read a number without
// a check. The reference points into the shared state and must not be kept past a Clear.
gm::Json& Video(const std::string& placement) {
  (void)registered;
  if (State().is_null()) Clear();
  gm::Json& v = State()["videos"][placement];
  if (v.is_null())
    v = {{"requests", 0}, {"shows", 0}, {"success", 0}, {"cancel", 0}, {"fail", 0}, {"timeout", 0}};
  return v;
}
// Rounds to six decimals, so repeated additions don't pile up binary noise: 0.1 + 0.2 gives
// 0.30000000000000004 and is stored as 0.3.
double Round(double v) {
  return std::round(v * 1e6) / 1e6;
}
}  // namespace

void AdsLog::VideoRequested(const std::string& placement) {
  Video(placement)["requests"] = Video(placement)["requests"].get<int>() + 1;
}

void AdsLog::VideoShown(const std::string& placement) {
  Video(placement)["shows"] = Video(placement)["shows"].get<int>() + 1;
}

void AdsLog::VideoOutcome(const std::string& placement, const std::string& outcome) {
  gm::Json& v = Video(placement);
  // An outcome without a counter starts from 0 and gets its own key.
  v[outcome] = v.value(outcome, 0) + 1;
}

void AdsLog::InterstitialShown(const std::string& placement, double seconds) {
  if (State().is_null()) Clear();
  State()["interstitials"].push_back({{"placement", placement}, {"seconds", Round(seconds)}});
}

void AdsLog::PopUp(const std::string& title, const std::string& message) {
  if (State().is_null()) Clear();
  State()["pop_ups"].push_back(title + ": " + message);
}

void AdsLog::Impression(const std::string& adUnit, const std::string& network, double revenue) {
  if (State().is_null()) Clear();
  gm::Json& i = State()["impressions"];
  i["count"] = i["count"].get<int>() + 1;
  i["revenue"] = Round(i["revenue"].get<double>() + revenue);
  gm::Json& unit = i["by_unit"][adUnit];
  // The network is recorded with the unit's first impression; later ones change only the count and
  // revenue.
  if (unit.is_null()) unit = {{"count", 0}, {"revenue", 0.0}, {"network", network}};
  unit["count"] = unit["count"].get<int>() + 1;
  unit["revenue"] = Round(unit["revenue"].get<double>() + revenue);
}

gm::Json AdsLog::Report() {
  if (State().is_null()) Clear();
  // Works on a copy, so the banner and initialization values read now never enter the stored
  // state.
  gm::Json report = State();
  BannerMechanism* banner = BannerMechanism::Instance();
  report["banner"] = {{"wanted", banner && banner->bannerShouldBeShowed()},
                      {"on_screen", BannerMechanism::BannerOnScreen()},
                      {"shown", banner ? banner->count() : 0}};
  report["initialized"] = Plinth::InitializationComplete();
  return report;
}

}  // namespace Tarnwick
