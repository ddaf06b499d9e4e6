/*
 * Queues ad impression records, sends them one at a time to the impression server and keeps a
 * running revenue total. TrackImpression adds the revenue, completes the record and stores it; the
 * routine SendingImpressionData posts the front record, then removes it on a final answer or waits
 * and retries. Records live both in the preference store and in the parallel lists impressionList_
 * and sequences_, which Enqueue and Remove keep in step. Analytics consent rules the flow: Unknown
 * holds records back, Granted sends them, Denied deletes them.
 */
#include "kit/plinth/AdImpressionTracker.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <variant>

#include "kit/plinth/ConsentLink.h"
#include "kit/plinth/ImpressionQueue.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RevenueAnalytics.h"
#include "platform/core/Console.h"
#include "platform/core/Ref.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/WallClock.h"
#include "platform/json/JsonReader.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/settings/Settings.h"

namespace Tarnwick {

namespace {
constexpr const char* kTag = "AdImpressionTracker :: SendingImpressionData :: ";

// Totals for Report, held in memory only, so they do not survive a restart as the queue does.
struct RunCounts {
  int sent = 0;
  int dropped = 0;
};
RunCounts counts;
gm::Ref<AdImpressionTracker> instance;
// Registers a reset for the statics above, so neither the counts nor the instance carry over once
// it has run.
const bool registered = gm::StaticRegistry::Register([] {
  counts = {};
  instance = nullptr;
});

// Whole Unix seconds as text, with any fraction cut off.
std::string UnixNowText() {
  auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(gm::WallClock::Now().time_since_epoch()).count();
  return std::to_string(seconds);
}

// to_chars ignores the locale and writes the shortest text that reads back as the same double, so
// the decimal mark is always a point and 64 characters are ample.
std::string InvariantText(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Accepts only a whole, finite, non-negative number: "0.25" gives 0.25, while "", "1.5x", "-1" and
// "inf" give nothing.
std::optional<double> ParseInvariant(const std::string& text) {
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value) ||
      value < 0)
    return std::nullopt;
  return value;
}

// With no consent service the answer is Unknown, so records are queued but not sent.
int AnalyticsConsent() {
  auto consent = ConsentLink::Get();
  return consent ? consent->GetConsentStatus(ConsentLink::Analytics) : ConsentLink::Unknown;
}

// A refusal of the record itself: sending it again cannot succeed.
bool RefusedAsMalformed(int status) {
  // Other statuses, such as 404 or 500, are left to the retry path.
  return status == 400 || status == 413 || status == 422;
}
}  // namespace

// What the network thread hands back to the sender.
struct AdImpressionTracker::Attempt {
  // Guards both fields below: the network callback writes them and the sending routine reads them.
  std::mutex mutex;
  bool done = false;
  gm::HttpResponse response;
};

// The match is exact; every other mediation name, the empty one included, takes the ironsource
// path.
std::string AdImpressionTracker::PathFor(const std::string& adMediation) {
  return adMediation == "MoPub" ? std::string("/send-data/") + ServerVersion
                                : std::string("/send-data/ironsource/") + ServerVersion;
}

// The point becomes an underscore: a floor of 0.5 ends the name with "0_5", and 10 with "10".
std::string AdImpressionTracker::RevenueEventName(double floor) {
  std::string text = InvariantText(floor);
  std::replace(text.begin(), text.end(), '.', '_');
  return RevenueEventPrefix + text;
}

// Grows with the cube of the failures, 1, 8, 27 seconds and so on, until kMaxRetrySeconds caps it.
double AdImpressionTracker::RetryWait(double failCount) {
  return std::min(failCount * failCount * failCount, kMaxRetrySeconds);
}

void AdImpressionTracker::Initialize() {
  (void)registered;
  if (initialized_) return;
  initialized_ = true;
  instance = gm::Ref<AdImpressionTracker>(this);
  auto& prefs = gm::PreferenceStore::Instance();
  if (prefs.HasKey(LifetimeRevenueKey)) {
    std::string text = prefs.GetString(LifetimeRevenueKey);
    if (auto value = ParseInvariant(text))
      lifetimeRevenue_ = *value;
    else
      gm::Console::Warning(
          "AdImpressionTracker :: Initialize :: unreadable lifetime revenue, starting from 0");
  }
  // The queue is loaded before the consent check below, so that a denial given earlier also
  // deletes the records kept from the last run.
  LoadQueue();
  if (auto consent = ConsentLink::Get())
    consent->ConsentStatusChanged.Subscribe([this](int t, int s) { OnConsentChanged(t, s); }, this);
  if (AnalyticsConsent() == ConsentLink::Denied) Purge("the analytics consent is denied");
  StartSender();
}

void AdImpressionTracker::LoadQueue() {
  auto& prefs = gm::PreferenceStore::Instance();
  // One change: a kill while the older form is taken over leaves that form whole, to be read again.
  gm::PreferenceStore::Transaction change(prefs);
  for (const gm::PreferenceStore::Entry& entry : prefs.All()) {
    auto sequence = ImpressionQueue::RecordSequence(entry.key);
    // The store holds other settings too; keys that are not record keys are left alone.
    if (!sequence) continue;
    const std::string* text = std::get_if<std::string>(&entry.value);
    auto record = text ? ImpressionQueue::ParseRecord(*text) : std::nullopt;
    // The largest sequence is refused: the next record's would wrap onto the first.
    if (record && *sequence != UINT64_MAX) {
      impressionList_.push_back(std::move(*record));
      sequences_.push_back(*sequence);
      // Stays above every loaded sequence: after records 4 and 7 the next one is 8, so a new
      // record cannot overwrite a stored one.
      nextSequence_ = std::max(nextSequence_, *sequence + 1);
      continue;
    }
    // The tail of the old key, from the last character of the prefix on, is appended, so each bad
    // record keeps a separate place.
    const std::string aside = UnreadableQueueKey + entry.key.substr(ImpressionQueue::RecordPrefix.size() - 1);
    gm::Console::Error("AdImpressionTracker :: Initialize :: stored impression record " + entry.key +
                       " is not a JSON object, set aside under " + aside);
    // A value that is not a string is set aside as an empty text.
    prefs.SetString(aside, text ? *text : std::string());
    prefs.DeleteKey(entry.key);
  }
  if (!prefs.HasKey(QueueKey)) return;
  const std::string text = prefs.GetString(QueueKey, "\x01");
  // A value of another type reads as the default, which is never valid JSON.
  ImpressionQueue::Read read = ImpressionQueue::Parse(text);
  // Runs after the loop above, so these records get sequences past those already stored instead of
  // overwriting them.
  for (gm::Json& r : read.records) Enqueue(std::move(r));
  prefs.DeleteKey(QueueKey);
  if (read.problem.empty()) return;
  gm::Console::Error("AdImpressionTracker :: Initialize :: stored impression queue: " + read.problem + "; " +
                     std::to_string(read.records.size()) + " records kept, the stored text is under " +
                     UnreadableQueueKey);
  prefs.SetString(UnreadableQueueKey, text == "\x01" ? std::string() : text);
}

// Stores the record under a fresh sequence and adds it at the back of both lists; the same index
// in each list means the same record.
void AdImpressionTracker::Enqueue(gm::Json record) {
  const uint64_t sequence = nextSequence_++;
  gm::PreferenceStore::Instance().SetString(ImpressionQueue::RecordKey(sequence),
                                            ImpressionQueue::SerializeRecord(record));
  impressionList_.push_back(std::move(record));
  sequences_.push_back(sequence);
}

// Deletes one record from the store and both lists. The index must be in range, and later records
// move down by one.
void AdImpressionTracker::Remove(size_t index) {
  gm::PreferenceStore::Instance().DeleteKey(ImpressionQueue::RecordKey(sequences_[index]));
  impressionList_.erase(impressionList_.begin() + static_cast<std::ptrdiff_t>(index));
  sequences_.erase(sequences_.begin() + static_cast<std::ptrdiff_t>(index));
}

void AdImpressionTracker::TrackImpression(const gm::Json* record, const std::string& adMediation,
                                          std::optional<double> revenue) {
  // A missing record or one that is not an object is ignored together with its revenue.
  if (!record || !record->is_object()) return;
  // Counted before the consent check, so the total grows even when the record itself is not kept.
  AddRevenue(revenue);
  // Denied: the record carries the attribution id, so it is neither sent nor kept.
  if (AnalyticsConsent() == ConsentLink::Denied) return;
  // Works on a copy; the fields set below replace any of the same name that the caller supplied.
  gm::Json full = *record;
  full["ad_mediation"] = adMediation;
  full["app_id"] = Plinth::GetLocalParameter("appId");
  full["appsflyer_id"] = RevenueAnalytics::AttributionId();
  full["server_version"] = ServerVersion;
  full["event_timestamp"] = UnixNowText();
  // The new record in and, past the limit, the oldest out: one change of the store.
  gm::PreferenceStore::Transaction change;
  Enqueue(std::move(full));
  // While a request is out, index 0 has to stay, because the sender removes the front once the
  // answer arrives; the record at index 1 goes instead.
  if (impressionList_.size() > kMaxQueued) {
    // The oldest record that is not on its way out.
    Remove(inFlight_ ? 1 : 0);
    ++counts.dropped;
    gm::Console::Warning("AdImpressionTracker :: TrackImpression :: more than " + std::to_string(kMaxQueued) +
                         " unsent records, the oldest is dropped");
  }
  // Does nothing when the sending routine is already running; that routine reaches the new record
  // in its turn.
  StartSender();
}

void AdImpressionTracker::AddRevenue(std::optional<double> revenue) {
  // A broken value from the SDK must not poison the total for good.
  if (revenue && std::isfinite(*revenue) && *revenue > 0) lifetimeRevenue_ += *revenue;
  const int floors = static_cast<int>(revenueFloors.size());
  // One large amount can pass several floors: with floors 1 and 5, a total going from 0.5 to 6
  // logs both. A total equal to a floor has not passed it, and the floors must ascend because the
  // loop stops at the first one not passed.
  while (actualFloor_ < floors && lifetimeRevenue_ > revenueFloors[static_cast<size_t>(actualFloor_)]) {
    const double floor = revenueFloors[static_cast<size_t>(actualFloor_)];
    ++actualFloor_;
    RevenueAnalytics::LogEventOnce(RevenueEventName(floor));
  }
  gm::PreferenceStore::Instance().SetString(LifetimeRevenueKey, InvariantText(lifetimeRevenue_));
}

void AdImpressionTracker::OnConsentChanged(int type, int status) {
  // The type is a mask, so a change that covers analytics among other types counts as well.
  if (!(type & ConsentLink::Analytics)) return;
  if (status == ConsentLink::Denied) Purge("the analytics consent was denied");
  // Covers records that were queued while the answer was still Unknown; a change to Unknown itself
  // needs no action here.
  if (status == ConsentLink::Granted) StartSender();
}

void AdImpressionTracker::Purge(const char* why) {
  if (transfer_) transfer_->Cancel();
  // Tells a routine waiting for an answer that the front record it sent is gone, even if new
  // records have been queued since.
  ++purges_;
  if (impressionList_.empty()) return;
  gm::Console::Info("AdImpressionTracker :: " + std::to_string(impressionList_.size()) +
                    " unsent impression records deleted: " + why);
  // All deletions form one change of the store, and taking records from the back moves none of the
  // others.
  gm::PreferenceStore::Transaction change;
  while (!impressionList_.empty()) Remove(impressionList_.size() - 1);
}

// The routine sets and clears the flag itself, so a call during a retry wait does not start a
// second sender.
void AdImpressionTracker::StartSender() {
  if (impressionSending_ || impressionList_.empty()) return;
  StartRoutine(SendingImpressionData());
}

void AdImpressionTracker::OnDestroy() {
  if (transfer_) transfer_->Cancel();
}

// Works from the front until the queue is empty or consent is not Granted. Everything may change
// during a co_await, so consent, queue and purge count are looked at again after each one.
gm::Routine AdImpressionTracker::SendingImpressionData() {
  impressionSending_ = true;
  bool toldNoServer = false;
  // An empty queue ends the wait too, so a purge does not leave the routine waiting for consent
  // with nothing to send.
  auto decided = [this] { return AnalyticsConsent() != ConsentLink::Unknown || impressionList_.empty(); };
  while (!impressionList_.empty()) {
    if (AnalyticsConsent() == ConsentLink::Unknown) co_await gm::WaitUntil(decided);
    // Leaving here is not final: a later grant or a new record calls StartSender again.
    if (AnalyticsConsent() != ConsentLink::Granted || impressionList_.empty()) break;
    const uint64_t purges = purges_;
    // This reference must not be used after a co_await: new records can make the vector
    // reallocate, so the mediation and body are copied out first.
    gm::Json& record = impressionList_.front();
    // Renewed on every attempt, while event_timestamp keeps the time of the impression. The stored
    // copy is not rewritten.
    record["request_timestamp"] = UnixNowText();
    const std::string mediation = record.value("ad_mediation", std::string());
    const std::string body = ImpressionQueue::SerializeRecord(record);

    gm::HttpResponse response;
    if (auto base = gm::Settings::ServerUrl("impressions")) {
      // Trailing slashes go because PathFor begins with one; "base/" would otherwise give
      // "base//send-data".
      std::string url = *base;
      while (!url.empty() && url.back() == '/') url.pop_back();
      gm::HttpRequest request;
      request.method = gm::HttpMethod::Post;
      request.url = url + PathFor(mediation);
      request.headers.emplace_back("Content-Type", "application/json");
      request.body = body;
      // A redirect therefore comes back as a status that is not 200 and is retried like other
      // failures.
      request.followRedirects = false;
      request.connectTimeout = std::chrono::seconds(10);
      request.stallTimeout = std::chrono::seconds(20);
      request.totalTimeout = std::chrono::seconds(30);
      request.maxBodyInMemory = 64 * 1024;
      // Shared with the callback, so an answer that comes after the tracker is destroyed still has
      // a valid place to go.
      auto attempt = std::make_shared<Attempt>();
      inFlight_ = true;
      transfer_ = gm::HttpClient::Shared().Start(std::move(request), [attempt](gm::HttpResponse& r) {
        std::lock_guard lock(attempt->mutex);
        attempt->response = std::move(r);
        attempt->done = true;
      });
      auto answered = [attempt] {
        std::lock_guard lock(attempt->mutex);
        return attempt->done;
      };
      co_await gm::WaitUntil(answered);
      inFlight_ = false;
      transfer_.reset();
      std::lock_guard lock(attempt->mutex);
      response = std::move(attempt->response);
    } else {
      if (!toldNoServer)
        gm::Console::Warning(std::string(kTag) + "no impression-data server is set; the records stay queued");
      toldNoServer = true;
      // Sends the record down the retry path, so it stays queued and a server address set later is
      // picked up.
      response.error = gm::HttpError::ConnectFailed;
    }
    // Purged meanwhile (consent denied): the front is no longer the record sent.
    if (purges != purges_) continue;

    // Status 200 settles the record whatever the body says: an unreadable answer or a status other
    // than "ok" is logged, yet the record is removed and counted as sent.
    if (response.error == gm::HttpError::None && response.status == 200) {
      failCount_ = 0;
      gm::Json answer;
      std::string error;
      if (!gm::JsonReader::Parse(response.body, answer, error) || !answer.is_object()) {
        gm::Console::Error(std::string(kTag) + "Server Error :: the answer is not a JSON object");
      } else if (answer.value("status", gm::Json()) != "ok") {
        const gm::Json message = answer.value("message", gm::Json(""));
        gm::Console::Error(std::string(kTag) + "Server Error :: " +
                           (message.is_string() ? message.get<std::string>() : message.dump()));
      } else {
        gm::Console::Info(std::string(kTag) + "OK");
      }
      Remove(0);
      ++counts.sent;
    } else if (response.error == gm::HttpError::None && RefusedAsMalformed(response.status)) {
      // Sending it again cannot succeed, and it would hold up every record behind it.
      gm::Console::Error(std::string(kTag) + "record refused as malformed (HTTP " +
                         std::to_string(response.status) + "), dropped");
      Remove(0);
      ++counts.dropped;
    } else {
      // The count runs across records and goes back to 0 only on a 200; dropping a malformed
      // record leaves it as it is.
      failCount_ += 1;
      const double wait = RetryWait(failCount_);
      const std::string why = toldNoServer ? std::string("no server")
                              : response.error == gm::HttpError::None
                                  ? "HTTP " + std::to_string(response.status)
                                  : std::string(gm::HttpErrorName(response.error));
      gm::Console::Warning(std::string(kTag) + why + ", sending again in " + InvariantText(wait) + " s");
      // The record is not in flight during this wait, so it may be dropped as the oldest; the next
      // pass takes whatever is then at the front.
      co_await gm::WaitRealSeconds(wait);
    }
  }
  // Lets StartSender start a new routine for records that come later.
  impressionSending_ = false;
}

// Uses the live tracker when there is one and otherwise reads the same figures from the store
// without changing it.
gm::Json AdImpressionTracker::Report() {
  (void)registered;
  size_t queued = 0;
  double lifetime = 0;
  if (AdImpressionTracker* t = instance.Get()) {
    queued = t->impressionList_.size();
    lifetime = t->lifetimeRevenue_;
  } else {
    auto& prefs = gm::PreferenceStore::Instance();
    // Counts only text that parses as a record, so values that LoadQueue would set aside for being
    // unreadable are left out.
    for (const gm::PreferenceStore::Entry& entry : prefs.All())
      if (ImpressionQueue::RecordSequence(entry.key) && std::holds_alternative<std::string>(entry.value) &&
          ImpressionQueue::ParseRecord(std::get<std::string>(entry.value)))
        ++queued;
    if (prefs.HasKey(QueueKey)) queued += ImpressionQueue::Parse(prefs.GetString(QueueKey)).records.size();
    // A missing total reads as "0", and an unreadable one also counts as 0.
    lifetime = ParseInvariant(prefs.GetString(LifetimeRevenueKey, "0")).value_or(0);
  }
  // Worked out from the total with the same strict comparison as AddRevenue, so it needs no live
  // tracker.
  gm::Json reached = gm::Json::array();
  for (double floor : revenueFloors)
    if (lifetime > floor) reached.push_back(RevenueEventName(floor));
  // The total is rounded to six decimals: 1.23456789 is reported as 1.234568.
  return {{"queued", queued},
          {"sent", counts.sent},
          {"dropped", counts.dropped},
          {"lifetime_revenue", std::round(lifetime * 1e6) / 1e6},
          {"revenue_thresholds_reached", reached}};
}

}  // namespace Tarnwick
