#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace gm {

// How the mediation SDK stand-in behaves (the settings file's "mediation" object). Without one the device
// has no network: every load fails.
struct MediationSettings {
  bool online = false;
  double fillRate = 1.0;                  // chance that a load fills
  double loadLatency = 1.0;               // engine seconds from a load request to its answer
  double showFailureRate = 0.0;           // chance that a show fails
  double earlyCloseRate = 0.0;            // chance that the viewer leaves before the end (no reward)
  double adSeconds = 5.0;                 // length of a full-screen ad (its countdown)
  std::optional<double> revenue = 0.002;  // per impression; absent: impressions carry no revenue
  bool callbacks = true;                  // false: the outcome callbacks of every show are lost
  int lostOutcomes = 0;                   // the outcome callbacks of this many first shows are lost
  std::optional<bool> autoClose;  // headless default true: the ad closes itself when its countdown ends
  std::vector<std::string> cappedPlacements;

  // From the settings file's "mediation" object (already validated); null: no network.
  static MediationSettings From(const Json* section);
};

}  // namespace gm
