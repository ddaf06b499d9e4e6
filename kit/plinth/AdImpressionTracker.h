#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/json/Json.h"

namespace gm {
class HttpTransfer;
}

namespace Tarnwick {

// Impression-level ad revenue: every paid impression becomes a record in a queue kept in the preference
// store, one entry per record (a killed game loses none, and a change writes one entry), posted one at a time
// as JSON to the impression-data server
// ("servers.impressions") and removed on a 200 answer; the lifetime revenue sends a once-only event at each
// floor it passes. Records leave the device only with the analytics consent granted; denied, none is kept.
// Main thread only.
class AdImpressionTracker : public gm::Component {
 public:
  static constexpr const char* ServerVersion = "v1";
  // The whole queue as one JSON array, as older builds stored it: read, queued and removed at Initialize.
  static constexpr const char* QueueKey = "MP_IMP_LIST";
  static constexpr const char* LifetimeRevenueKey = "PLINTH_LIFETIME_REVENUE";
  // An unreadable stored queue is moved here as it was, for a person to look at (an unreadable record
  // entry under this key, "." and its sequence number).
  static constexpr const char* UnreadableQueueKey = "MP_IMP_LIST_UNREADABLE";
  static constexpr const char* RevenueEventPrefix = "ad_revenue_over_";
  static constexpr std::array<double, 7> revenueFloors = {0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 2.0};
  // The wait after the n-th failure in a row is n^3 seconds, at most this.
  static constexpr double kMaxRetrySeconds = 300;
  // Past this many unsent records the oldest waiting one is dropped (a server gone for good must not grow
  // the store without end).
  static constexpr size_t kMaxQueued = 500;

  // Reads the lifetime revenue and the stored queue, and starts the sender.
  void Initialize();
  // record: the SDK's impression record (an object; anything else is ignored); revenue in US dollars.
  void TrackImpression(const gm::Json* record, const std::string& adMediation,
                       std::optional<double> revenue = std::nullopt);

  // The server path for a record of that mediation.
  static std::string PathFor(const std::string& adMediation);
  // "ad_revenue_over_" and the floor in invariant text with "." as "_" (0_1 ... 1, 2).
  static std::string RevenueEventName(double floor);
  // Seconds to wait after failCount failures in a row.
  static double RetryWait(double failCount);

  const std::deque<gm::Json>& impressionList() const { return impressionList_; }
  double failCount() const { return failCount_; }
  bool impressionSending() const { return impressionSending_; }
  int actualFloor() const { return actualFloor_; }
  double lifetimeRevenue() const { return lifetimeRevenue_; }

  // For the app's report: {"queued", "sent", "dropped", "lifetime_revenue", "revenue_thresholds_reached"}
  // (queued from the store when no tracker runs).
  static gm::Json Report();

 protected:
  void OnDestroy() override;

 private:
  struct Attempt;
  void LoadQueue();
  // Appends a record to the queue and the store; removes the record at index from both.
  void Enqueue(gm::Json record);
  void Remove(size_t index);
  void AddRevenue(std::optional<double> revenue);
  void StartSender();
  void OnConsentChanged(int type, int status);
  void Purge(const char* why);
  gm::Routine SendingImpressionData();

  std::deque<gm::Json> impressionList_;
  std::deque<uint64_t> sequences_;  // each record's store entry (ImpressionQueue::RecordKey)
  uint64_t nextSequence_ = 0;
  double failCount_ = 0;
  bool impressionSending_ = false;
  bool inFlight_ = false;
  int actualFloor_ = 0;
  double lifetimeRevenue_ = 0;
  uint64_t purges_ = 0;
  bool initialized_ = false;
  std::shared_ptr<gm::HttpTransfer> transfer_;
};

}  // namespace Tarnwick
