/*
 * Turns game moments into analytics events: each Track method goes through Begin, which empties
 * the shared dictionary and fetches the service, then adds any parameters and logs. With no
 * service it returns without logging. Ids and attempts come in counted from zero and are sent
 * counted from one. Because the dictionary is shared, a method that passes it to two events has to
 * clear it in between.
 */
#include "game/core/Analytics.h"

#include <cstdio>

#include "kit/halvix/core/Core.h"
#include "kit/plinth/IFirebaseService.h"
#include "platform/core/StaticRegistry.h"

namespace Gearmend {

namespace {
using Halvix::Firebase::AnalyticsParameters;
using Halvix::Firebase::IFirebaseService;

// Built on first use, so it does not depend on the order in which static objects are constructed.
AnalyticsParameters& Shared() {
  static AnalyticsParameters parameters;
  return parameters;
}
const bool registered = gm::StaticRegistry::Register([] { Shared().clear(); });

// The service, with the shared dictionary cleared for the next event; null when there is none.
std::shared_ptr<IFirebaseService> Begin() {
  (void)registered;
  Shared().clear();
  return Halvix::Core::GetService<IFirebaseService>();
}

// id + 1 with at least two digits: 0 -> "01", 11 -> "12".
std::string TwoDigits(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", id + 1);
  return text;
}

void Quest(const char* event, const std::string& saveKey, const std::string& name, int objectiveAmount) {
  auto service = Begin();
  if (!service) return;
  auto& p = Shared();
  p["quest_save_key"] = saveKey;
  p["quest_name"] = name;
  p["quest_objective_amount"] = objectiveAmount;
  service->LogEvent(event, p);
}
}  // namespace

void Analytics::TrackGameStart(int id, int attempt) {
  auto service = Begin();
  if (!service) return;
  auto& p = Shared();
  p["level_id"] = std::to_string(id + 1);
  p["attempt"] = std::to_string(attempt + 1);
  service->LogEvent("level_start", p);
  // The name already carries the level, so this event is logged without parameters.
  service->LogEvent("level_" + TwoDigits(id) + "_start");
}

void Analytics::TrackGameEnd(int id, int attempt, int precision, int stars) {
  auto service = Begin();
  if (!service) return;
  auto& p = Shared();
  // Integer division rounds down to a ten: 87 -> 80, 100 -> 100, 9 -> 0.
  const std::string range = std::to_string(precision / 10 * 10);
  p["level_id"] = std::to_string(id + 1);
  p["attempt"] = std::to_string(attempt + 1);
  p["result_range"] = range;
  p["stars"] = std::to_string(stars);
  service->LogEvent("level_end", p);
  // Without this the level, attempt and stars would go out with the per-level event too.
  p.clear();
  p["result_range"] = range;
  service->LogEvent("level_" + TwoDigits(id) + "_end", p);
}

void Analytics::TrackLevelUp(int id) {
  auto service = Begin();
  if (service) service->LogEvent("workshop_" + TwoDigits(id) + "_unlocked");
}

void Analytics::TrackUpgrade(const std::string& name, int level, bool ads) {
  auto service = Begin();
  if (!service) return;
  auto& p = Shared();
  // The next level rounded down to a multiple of five: level 3 gives 0, level 4 gives 5, level 11
  // gives 10.
  p["upgrade_name"] = name + "_" + std::to_string((level + 1) / 5 * 5);
  p["upgrade_currency"] = std::string(ads ? "ad" : "coins");
  service->LogEvent("upgrade", p);
}

void Analytics::TrackQuestStarted(const std::string& saveKey, const std::string& name, int objectiveAmount) {
  Quest("quest_started", saveKey, name, objectiveAmount);
}

void Analytics::TrackQuestCompleted(const std::string& saveKey, const std::string& name,
                                    int objectiveAmount) {
  Quest("quest_completed", saveKey, name, objectiveAmount);
}

void Analytics::TrackAllQuestsCompleted() {
  auto service = Begin();
  if (service) service->LogEvent("all_quests_completed");
}

}  // namespace Gearmend
