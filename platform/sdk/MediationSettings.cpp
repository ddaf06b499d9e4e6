/*
 * Turns the "mediation" section into a settings struct in which a field keeps its default unless
 * the section holds a value of a fitting JSON type.
 */
#include "platform/sdk/MediationSettings.h"

namespace gm {

MediationSettings MediationSettings::From(const Json* section) {
  MediationSettings s;
  if (!section || !section->is_object()) return s;
  const Json& j = *section;
  // The section's presence alone puts the device online, so an empty object means a network with
  // the default rates.
  s.online = true;
  auto number = [&](const char* key, double& field) {
    if (j.contains(key) && j[key].is_number()) field = j[key].get<double>();
  };
  number("fill_rate", s.fillRate);
  number("load_latency_s", s.loadLatency);
  number("show_failure_rate", s.showFailureRate);
  number("early_close_rate", s.earlyCloseRate);
  number("ad_seconds", s.adSeconds);
  if (j.contains("revenue")) {
    if (j["revenue"].is_number())
      s.revenue = j["revenue"].get<double>();
    else if (j["revenue"].is_null())
      s.revenue.reset();
  }
  if (j.contains("callbacks") && j["callbacks"].is_boolean()) s.callbacks = j["callbacks"].get<bool>();
  // The cast drops the fraction, so 2.9 gives 2 lost shows.
  if (j.contains("lost_outcomes") && j["lost_outcomes"].is_number())
    s.lostOutcomes = static_cast<int>(j["lost_outcomes"].get<double>());
  if (j.contains("auto_close") && j["auto_close"].is_boolean()) s.autoClose = j["auto_close"].get<bool>();
  if (j.contains("capped_placements") && j["capped_placements"].is_array())
    for (const Json& p : j["capped_placements"])
      if (p.is_string()) s.cappedPlacements.push_back(p.get<std::string>());
  return s;
}

}  // namespace gm
