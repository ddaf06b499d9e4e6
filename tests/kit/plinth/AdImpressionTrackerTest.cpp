// The impression queue against the loopback impression-data server: what a record carries, the order, the
// retries and their capped waits, dropped malformed records, answers that are not JSON, the analytics
// consent, a restart with a record on its way, a damaged stored queue, and the lifetime revenue floors.
#include "kit/plinth/AdImpressionTracker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <variant>

#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/ImpressionQueue.h"
#include "kit/plinth/IronSourceProvider.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RevenueAnalytics.h"
#include "platform/core/Console.h"
#include "platform/core/Time.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/settings/Settings.h"
#include "tools/impression_server/ImpressionServer.h"

namespace Tarnwick::test {
namespace {

using gm::tools::ImpressionServer;
// The wall clock of these tests reads this many Unix seconds plus the engine's unscaled time, so
// stamps in the posted bodies can be compared with it and with each other exactly.
constexpr int64_t kEpoch = 1'800'000'000;

// Each test gets its own server and engine. Tests that loop over cases call TearDown and SetUp by
// hand on this same object, so whatever a case leaves behind here has to be emptied in TearDown.
class AdImpressionTrackerTest : public AdsFixture {
 protected:
  // The order matters: the server has to be running before Prepare asks it for its address. The
  // listener comes last, so lines logged during the setup itself are not collected.
  void SetUp() override {
    AdsFixture::SetUp();
    serverHolder = std::make_unique<ImpressionServer>();
    ASSERT_TRUE(server().Start());
    Prepare();
    listener = gm::Console::AddListener([this](gm::LogLevel, const std::string& line) {
      std::lock_guard lock(linesMutex);
      lines.push_back(line);
    });
  }
  void TearDown() override {
    // The listener captures this and writes to lines, so it is removed before the engine is taken
    // down and before lines is cleared.
    gm::Console::RemoveListener(listener);
    AdsFixture::TearDown();
    serverHolder.reset();
    std::lock_guard lock(linesMutex);
    // The object lives on when a test runs TearDown and SetUp itself, so these lists would
    // otherwise carry one case's lines and events into the next.
    lines.clear();
    onceEvents.clear();
    events.clear();
    onceSent.clear();
  }
  // What every engine run needs: the server in the settings, a clock on engine time, the consent, the
  // analytics links.
  void Prepare(const std::string& url = "") {
    std::string error;
    // With no url given, the settings point to the fixture's own server. A test that starts a
    // second server calls Prepare again with that server's address.
    ASSERT_TRUE(gm::Settings::LoadText(
        R"({"servers": {"impressions": ")" + (url.empty() ? server().Url() : url) + R"("}})", error))
        << error;
    // Because the clock follows engine time, a retry wait shows up in the stamps: after 9 engine
    // seconds it reads 1'800'000'009, however little real time has gone by.
    gm::WallClock::SetSource([] {
      return gm::WallClock::TimePoint(std::chrono::seconds(kEpoch)) +
             std::chrono::duration_cast<std::chrono::system_clock::duration>(
                 std::chrono::duration<double>(gm::Time::Current().unscaledTime));
    });
    // Every Prepare grants the analytics consent again, also the one inside Restart. A test that
    // needs another status has to set it afterwards and before it makes its tracker.
    consent->status[ConsentLink::Analytics] = ConsentLink::Granted;
    ConsentLink::Set(consent);
    // The links in order: plain events, which are recorded every time; once-only events, which are
    // recorded the first time a name is seen; and the id that records carry as appsflyer_id.
    RevenueAnalytics::Set({[this](const std::string& name, const Halvix::Firebase::AnalyticsParameters& p) {
                             events.emplace_back(name, p);
                           },
                           [this](const std::string& name) {
                             // insert reports false for a name already in the set, so a repeat
                             // changes neither list. The set outlives Restart, which makes it the
                             // memory of what was already sent across engine runs.
                             if (onceSent.insert(name).second) onceEvents.push_back(name);
                           },
                           [] { return std::string("attr-id-1"); }});
  }
  // A tracker on its own scene object, as the adapter makes it.
  AdImpressionTracker& NewTracker() {
    // The tracker belongs to the scene of the current engine, so the returned reference must not
    // be used after Restart.
    gm::SceneObject* o = gm::SceneObject::Create("AdImpressionTracker");
    AdImpressionTracker* t = o->AddComponent<AdImpressionTracker>();
    t->Initialize();
    return *t;
  }
  // Plays the game ending and starting again on the same data folder. The engine goes first, while
  // the store is still open, then the store is closed, so that the new run works from what was
  // stored. The server, the collected lines and the event lists stay as they are.
  void Restart() {
    engine.reset();
    gm::PreferenceStore::Close();
    engine = std::make_unique<gm::Engine>();
    // A new engine starts from the default folders.
    gm::AppFolders::SetPersistent(dataDir);
    gm::AppFolders::SetAssets(assetsDir);
    Prepare();
  }
  // Steps frames (a little real time each, so the network thread gets its turn) until done holds.
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    // The limit counts engine seconds, the same clock the retry waits are checked against here.
    // The condition is tested before the first step and again after the last one, so it still
    // counts when it comes true on the final frame.
    const double limit = gm::Time::Current().unscaledTime + seconds;
    while (!done()) {
      if (gm::Time::Current().unscaledTime >= limit) return false;
      engine->Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // The id goes into instanceName, which the tests read back from the queue and from the request
  // bodies to tell which records are there and in what order.
  static gm::Json Record(const std::string& id) {
    return {{"adUnit", "interstitial"}, {"instanceName", id}, {"revenue", "0.01"}};
  }
  static gm::Json Body(const ImpressionServer::Request& r) { return gm::Json::parse(r.body); }
  // Searches all lines since SetUp, those from before a Restart included. A test that wants only
  // the new run's lines clears the list first.
  bool Logged(const std::string& part) {
    std::lock_guard lock(linesMutex);
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The stored queue as one array text ("<none>" when nothing is stored): the record entries in key order
  // (an entry that is not an object as a string, which the array reader counts as skipped), then anything
  // left under the older form's key.
  static std::string Stored() {
    auto& prefs = gm::PreferenceStore::Instance();
    gm::Json array = gm::Json::array();
    for (const auto& e : prefs.All()) {
      if (!ImpressionQueue::RecordSequence(e.key)) continue;
      // An entry of another type, such as an integer, gives a null pointer here and so ends up in
      // the array as its key text.
      const std::string* text = std::get_if<std::string>(&e.value);
      auto record = text ? ImpressionQueue::ParseRecord(*text) : std::nullopt;
      array.push_back(record ? *record : gm::Json(e.key));
    }
    if (prefs.HasKey(AdImpressionTracker::QueueKey)) array.push_back("older form left");
    return array.empty() ? std::string("<none>") : array.dump();
  }

  ImpressionServer& server() { return *serverHolder; }
  // Held by pointer so that each SetUp can start a new server with an empty request list and no
  // script left over.
  std::unique_ptr<ImpressionServer> serverHolder;
  int listener = 0;
  // Guards lines, which the console listener fills and Logged reads.
  std::mutex linesMutex;
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, Halvix::Firebase::AnalyticsParameters>> events;
  std::vector<std::string> onceEvents;
  std::set<std::string> onceSent;
};

TEST_F(AdImpressionTrackerTest, RecordsArriveInOrderWithTheirFieldsAndLeaveTheQueue) {
  // Here the provider makes the tracker, unlike most other tests, which call NewTracker. This
  // covers the path the game itself takes.
  StartAds();
  AdImpressionTracker* t = Plinth::AdsProvider()->impressionTracker();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->sceneObject().Name(), "AdImpressionTracker");
  // A record from the SDK may already carry fields the kit sets: the kit's value wins.
  gm::Json first = Record("a");
  first["server_version"] = "v0";
  t->TrackImpression(&first, "IronSource", 0.01);
  gm::Json second = Record("b"), third = Record("c");
  t->TrackImpression(&second, "IronSource");
  t->TrackImpression(&third, "MoPub", 0.02);
  // If its 5.0 were counted, the lifetime revenue checked at the end would be 5.03 instead of
  // 0.03.
  t->TrackImpression(nullptr, "IronSource", 5.0);  // ignored, revenue too
  gm::Json notObject = "text";
  t->TrackImpression(&notObject, "IronSource");
  // The null and the text value were refused, so three of the five calls left a record. No frame
  // has been stepped yet, so nothing has been sent.
  EXPECT_EQ(t->impressionList().size(), 3u);
  EXPECT_NE(Stored(), "<none>");
  // Both conditions are needed: the server can have listed the third request before the tracker
  // has taken up its answer and removed the record.
  ASSERT_TRUE(StepUntil([&] { return server().Requests().size() == 3 && t->impressionList().empty(); }, 10));
  auto requests = server().Requests();
  const char* ids[] = {"a", "b", "c"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(ids[i]);
    gm::Json body = Body(requests[i]);
    EXPECT_EQ(requests[i].contentType, "application/json");
    // The path depends on the mediation name given to TrackImpression: the third record, given as
    // "MoPub", goes to the general path.
    EXPECT_EQ(requests[i].path, i == 2 ? "/send-data/v1" : "/send-data/ironsource/v1");
    EXPECT_EQ(body["instanceName"], ids[i]);
    EXPECT_EQ(body["adUnit"], "interstitial");
    EXPECT_EQ(body["ad_mediation"], i == 2 ? "MoPub" : "IronSource");
    EXPECT_EQ(body["app_id"], "com.example.game");
    EXPECT_EQ(body["appsflyer_id"], "attr-id-1");
    EXPECT_EQ(body["server_version"], "v1");
    // Unix seconds as text.
    ASSERT_TRUE(body["event_timestamp"].is_string());
    ASSERT_TRUE(body["request_timestamp"].is_string());
    // Only lower bounds are checked, since the exact frame is not fixed. The request stamp is
    // taken when the record is posted, so it cannot come before the event stamp.
    EXPECT_GE(std::stoll(body["event_timestamp"].get<std::string>()), kEpoch);
    EXPECT_GE(std::stoll(body["request_timestamp"].get<std::string>()),
              std::stoll(body["event_timestamp"].get<std::string>()));
  }
  EXPECT_EQ(Stored(), "<none>");  // the key goes with the last record
  EXPECT_TRUE(Logged("AdImpressionTracker :: SendingImpressionData :: OK"));
  EXPECT_FALSE(t->impressionSending());
  EXPECT_NEAR(t->lifetimeRevenue(), 0.03, 1e-12);
}

TEST_F(AdImpressionTrackerTest, ImpressionsOfTheSdkAreQueuedUnlessSwitchedOff) {
  for (const char* off : {"", "TRUE"}) {
    SCOPED_TRACE(off);
    // The framework has already run SetUp once, so each case first tears that down and builds its
    // own. The last case is torn down by the framework.
    TearDown();
    SetUp();
    WriteConfiguration({{"IronSource_id", "k"},
                        {"appId", "com.example.game"},
                        {"PLINTH_DISABLE_SENDING_IMPRESSION_DATA_IS", off}});
    StartAds();
    Plinth::ShowBanner();
    Seconds(1.5);  // the banner loads and makes an impression
    // The result is deliberately not asserted: with sending switched off this runs to its limit,
    // which gives a wrongly queued record time to reach the server before the check below.
    StepUntil([&] { return !server().Requests().empty(); }, 2);
    if (*off) {
      EXPECT_TRUE(server().Requests().empty());
    } else {
      ASSERT_EQ(server().Requests().size(), 1u);
      gm::Json body = Body(server().Requests()[0]);
      EXPECT_EQ(body["adUnit"], "banner");
      EXPECT_EQ(body["ad_mediation"], "IronSource");
    }
    // The analytics event goes either way.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "ad_impression");
    using V = Halvix::Firebase::AnalyticsValue;
    EXPECT_EQ(events[0].second,
              (Halvix::Firebase::AnalyticsParameters{{"ad_platform", V(std::string("ironSource"))},
                                                     {"ad_source", V(std::string("standin_network"))},
                                                     {"ad_format", V(std::string("banner"))},
                                                     {"ad_unit_name", V(std::string("banner_instance"))},
                                                     {"currency", V(std::string("USD"))},
                                                     {"value", V(0.002)}}));
  }
}

TEST_F(AdImpressionTrackerTest, FailuresAreSentAgainAfterCubicWaitsWithAFreshRequestTime) {
  // The script answers the requests one by one in this order, so the third attempt is the one that
  // succeeds.
  server().SetScript({"500", "503", "200"});
  AdImpressionTracker& t = NewTracker();
  gm::Json r = Record("a");
  t.TrackImpression(&r, "IronSource");
  // When each answer was taken up (engine time): a failure, the wait, the next attempt's round trip.
  std::vector<double> at;
  ASSERT_TRUE(StepUntil(
      [&] {
        // Adds a time at three moments: when failCount reaches 1 with the list empty, when it
        // reaches 2 with one entry, and when the queue empties with two entries. Size 2 in the
        // last condition keeps it from adding more than the final time.
        if (t.failCount() > static_cast<double>(at.size()) || (t.impressionList().empty() && at.size() == 2))
          at.push_back(gm::Time::Current().unscaledTime);
        return t.impressionList().empty();
      },
      60));
  auto requests = server().Requests();
  ASSERT_EQ(requests.size(), 3u);
  ASSERT_EQ(at.size(), 3u);
  // Waits of 1 and then 8 seconds, each followed by the next attempt's way to the server and back.
  EXPECT_GE(at[1] - at[0], 1.0 - 1e-6);
  // Each upper bound is the next wait in the cubic row, 8 after 1 and 27 after 8, so a tracker
  // that skipped a step would fail, while the round trip has plenty of room.
  EXPECT_LT(at[1] - at[0], 8.0);
  EXPECT_GE(at[2] - at[1], 8.0 - 1e-6);
  EXPECT_LT(at[2] - at[1], 27.0);
  const auto stamp = [&](size_t i) {
    return std::stoll(Body(requests[i])["request_timestamp"].get<std::string>());
  };
  // Each attempt carries its own request time, so the stamps are at least as far apart as the
  // waits. The event time below stays that of the impression, however often the record is sent.
  EXPECT_GE(stamp(1) - stamp(0), 1);
  EXPECT_GE(stamp(2) - stamp(1), 8);
  EXPECT_EQ(Body(requests[2])["event_timestamp"], Body(requests[0])["event_timestamp"]);
  // A delivery sets the count back to zero, so a later failure starts again from the shortest
  // wait.
  EXPECT_EQ(t.failCount(), 0);
  EXPECT_TRUE(Logged("HTTP 500, sending again in 1 s"));
}

TEST_F(AdImpressionTrackerTest, TheWaitGrowsAsTheCubeOfTheFailuresUpToTheCap) {
  struct Case {
    double fails, wait;
  } cases[] = {{1, 1}, {2, 8}, {3, 27}, {4, 64}, {6, 216}, {7, 300}, {50, 300}};
  // The cap sets in between 6 and 7 failures: 6 cubed is 216 and stays, 7 cubed would be 343 and
  // becomes 300. The values are whole numbers, so exact comparison of doubles works.
  for (const Case& c : cases) EXPECT_EQ(AdImpressionTracker::RetryWait(c.fails), c.wait) << c.fails;
}

TEST_F(AdImpressionTrackerTest, ARecordRefusedAsMalformedIsDroppedAndTheNextStillArrive) {
  struct Case {
    const char* status;
    bool dropped;
  } cases[] = {{"400", true}, {"413", true}, {"422", true}, {"404", false}, {"429", false}, {"500", false}};
  // Statuses that speak against the record itself (400, 413, 422) would come back on every
  // attempt, and keeping the record would block those behind it. The others may pass with time, so
  // the same record is sent again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TearDown();
    SetUp();
    // Only the first request gets this status. Those after it are accepted, which is what lets the
    // queue empty.
    server().SetScript({c.status});
    AdImpressionTracker& t = NewTracker();
    gm::Json a = Record("a"), b = Record("b");
    t.TrackImpression(&a, "IronSource");
    t.TrackImpression(&b, "IronSource");
    ASSERT_TRUE(StepUntil([&] { return t.impressionList().empty(); }, 10));
    std::vector<std::string> arrived;
    for (const auto& r : server().Requests()) arrived.push_back(Body(r)["instanceName"]);
    // A retried record goes again before the next one, so "a" shows up twice and the order holds.
    // A dropped one shows up once, and "b" follows.
    EXPECT_EQ(arrived,
              c.dropped ? std::vector<std::string>({"a", "b"}) : std::vector<std::string>({"a", "a", "b"}));
    EXPECT_EQ(Logged(std::string("record refused as malformed (HTTP ") + c.status + "), dropped"), c.dropped);
    // A dropped record is not counted as sent: with 400 the report shows 1 dropped and 1 sent,
    // with 500 it shows 0 dropped and 2 sent.
    EXPECT_EQ(AdImpressionTracker::Report()["dropped"], c.dropped ? 1 : 0);
    EXPECT_EQ(AdImpressionTracker::Report()["sent"], c.dropped ? 1 : 2);
  }
}

TEST_F(AdImpressionTrackerTest, AnAnswerThatIsNotJsonOrNotOkStillRemovesTheRecordAndSendingGoesOn) {
  // All three answers have status 200. That alone settles delivery; the body only decides what is
  // logged, so a strange answer never causes the same record to be posted twice.
  server().SetScript({"200:notjson", "200:error", "200"});
  AdImpressionTracker& t = NewTracker();
  for (const char* id : {"a", "b", "c"}) {
    // This value is gone at the end of each turn, before the record is posted, so the tracker must
    // not hold on to the pointer it is given.
    gm::Json r = Record(id);
    t.TrackImpression(&r, "IronSource");
  }
  ASSERT_TRUE(StepUntil([&] { return t.impressionList().empty(); }, 10));
  EXPECT_EQ(server().Requests().size(), 3u);
  EXPECT_TRUE(Logged("SendingImpressionData :: Server Error :: the answer is not a JSON object"));
  EXPECT_TRUE(Logged("SendingImpressionData :: Server Error :: rejected by the fake"));
  EXPECT_TRUE(Logged("SendingImpressionData :: OK"));
  EXPECT_FALSE(t.impressionSending());
}

TEST_F(AdImpressionTrackerTest, OnlyTheGrantedAnalyticsConsentLetsRecordsOut) {
  // Denied at the start: nothing is kept, nothing posted; what was stored goes too.
  gm::PreferenceStore::Instance().SetString(AdImpressionTracker::QueueKey, R"([{"instanceName": "old"}])");
  // SetUp has already granted the consent, so it is changed here, before the tracker is made and
  // meets the stored record.
  consent->status[ConsentLink::Analytics] = ConsentLink::Denied;
  AdImpressionTracker& t = NewTracker();
  gm::Json r = Record("a");
  t.TrackImpression(&r, "IronSource", 0.2);
  EXPECT_TRUE(t.impressionList().empty());
  EXPECT_EQ(Stored(), "<none>");
  EXPECT_NEAR(t.lifetimeRevenue(), 0.2, 1e-12);  // the revenue still counts
  Restart();

  // Unknown: kept, not posted until granted.
  consent->status[ConsentLink::Analytics] = ConsentLink::Unknown;
  // The status is set after Restart because Prepare in it grants the consent again.
  AdImpressionTracker& u = NewTracker();
  gm::Json b = Record("b");
  u.TrackImpression(&b, "IronSource");
  Seconds(2);
  EXPECT_TRUE(server().Requests().empty());
  EXPECT_EQ(u.impressionList().size(), 1u);
  // Answer, unlike writing to status, tells the running tracker about the change, and the waiting
  // record then goes out without a new impression.
  consent->Answer(ConsentLink::Analytics, ConsentLink::Granted);
  ASSERT_TRUE(StepUntil([&] { return u.impressionList().empty(); }, 5));
  ASSERT_EQ(server().Requests().size(), 1u);

  // Denied while records wait for a retry: they are deleted and none is posted again.
  server().SetScript({"500"});
  gm::Json c = Record("c");
  u.TrackImpression(&c, "IronSource");
  ASSERT_TRUE(StepUntil([&] { return u.failCount() == 1; }, 5));
  consent->Answer(ConsentLink::Analytics, ConsentLink::Denied);
  // Checked with no frame stepped since the answer: the deletion from memory and from the store
  // has to happen within the call itself.
  EXPECT_TRUE(u.impressionList().empty());
  EXPECT_EQ(Stored(), "<none>");
  // The wait after one failure is 1 second, so 3 seconds are long enough for a retry that was not
  // cancelled to reach the server.
  Seconds(3);
  // One request for "b" and one for the refused "c".
  EXPECT_EQ(server().Requests().size(), 2u);
  for (const auto& req : server().Requests()) EXPECT_NE(Body(req)["instanceName"], "old");
}

TEST_F(AdImpressionTrackerTest, TheQueueSurvivesARestartWithARecordMidSend) {
  // A stalled request is held without an answer, and the server lists a request only once it has
  // answered it. That is why the wait below expects zero requests while the tracker is sending.
  server().SetScript({"stall"});
  {
    AdImpressionTracker& t = NewTracker();
    gm::Json a = Record("a"), b = Record("b");
    t.TrackImpression(&a, "IronSource");
    t.TrackImpression(&b, "IronSource");
    ASSERT_TRUE(StepUntil([&] { return server().Requests().size() == 0 && t.impressionSending(); }, 1));
    Seconds(0.5);  // the first is on its way; the server holds it
  }
  Restart();  // the game ends with the request open
  // An entry leaves the store only when its answer has been taken up, so the record that was on
  // its way is still there. It may therefore be delivered twice, but it is not lost.
  EXPECT_EQ(ImpressionQueue::Parse(Stored()).records.size(), 2u);
  ImpressionServer fresh;
  ASSERT_TRUE(fresh.Start());
  // Restart has just pointed the settings back to the first server, which still stalls, so they
  // are changed before the new tracker is made.
  Prepare(fresh.Url());
  AdImpressionTracker& t = NewTracker();
  EXPECT_EQ(t.impressionList().size(), 2u);
  ASSERT_TRUE(StepUntil([&] { return t.impressionList().empty(); }, 10));
  std::vector<std::string> arrived;
  for (const auto& r : fresh.Requests()) arrived.push_back(Body(r)["instanceName"]);
  EXPECT_EQ(arrived, std::vector<std::string>({"a", "b"}));
}

TEST_F(AdImpressionTrackerTest, ADamagedStoredQueueIsSetAsideAndItsGoodEntriesKept) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // nothing: an integer entry under the key
    std::vector<std::string> kept;
  } cases[] = {{"not JSON", "[{\"instanceName\": \"a\"", {}},
               {"an object, not an array", R"({"instanceName": "a"})", {}},
               {"entries that are not objects",
                R"([1, {"instanceName": "a"}, "x", null, {"instanceName": "b"}])",
                {"a", "b"}},
               {"nested too deep", std::string(100, '[') + std::string(100, ']'), {}},
               {"a value of another type", std::nullopt, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    server().SetScript({"stall"});  // nothing leaves while the test looks
    // The text goes in under the older form's key before the tracker exists, because the stored
    // queue is read when the tracker is initialized.
    auto& prefs = gm::PreferenceStore::Instance();
    if (c.text)
      prefs.SetString(AdImpressionTracker::QueueKey, *c.text);
    else
      prefs.SetInt(AdImpressionTracker::QueueKey, 7);
    AdImpressionTracker& t = NewTracker();
    std::vector<std::string> kept;
    // In the mixed case only the two objects survive, in their old order; the number, the string
    // and the null are skipped.
    for (const auto& r : t.impressionList()) kept.push_back(r["instanceName"]);
    EXPECT_EQ(kept, c.kept);
    EXPECT_TRUE(Logged("AdImpressionTracker :: Initialize :: stored impression queue: "));
    EXPECT_EQ(prefs.GetString(AdImpressionTracker::UnreadableQueueKey, "<none>"), c.text.value_or(""));
    // What is stored now reads cleanly: the next start logs nothing.
    EXPECT_EQ(ImpressionQueue::Parse(Stored()).records.size(), c.kept.size());
    EXPECT_TRUE(c.kept.empty() ? Stored() == "<none>" : ImpressionQueue::Parse(Stored()).problem.empty());
    // A new impression is queued and stored as usual.
    gm::Json r = Record("new");
    t.TrackImpression(&r, "IronSource");
    // Damage found at the start must not stop later storing: the count is the kept entries plus
    // the new one.
    EXPECT_EQ(ImpressionQueue::Parse(Stored()).records.size(), c.kept.size() + 1);
  }
}

// Keys of the record entries in the store, in order.
std::vector<std::string> RecordKeys() {
  std::vector<std::string> keys;
  for (const auto& e : gm::PreferenceStore::Instance().All())
    if (ImpressionQueue::RecordSequence(e.key)) keys.push_back(e.key);
  return keys;
}

TEST_F(AdImpressionTrackerTest, EachRecordIsItsOwnEntryAndAQueueOfTheOlderFormIsStillSent) {
  auto& prefs = gm::PreferenceStore::Instance();
  // An entry of the newer form at sequence 7, so that the two records of the older array have to
  // be numbered from 8 on.
  prefs.SetString(ImpressionQueue::RecordKey(7), R"({"instanceName": "row"})");
  prefs.SetString(AdImpressionTracker::QueueKey, R"([{"instanceName": "old1"}, {"instanceName": "old2"}])");
  // The first record is accepted and the second is held, which leaves the queue partly sent when
  // the restart comes.
  server().SetScript({"200", "stall"});
  const auto key = [](uint64_t s) { return ImpressionQueue::RecordKey(s); };
  {
    AdImpressionTracker& t = NewTracker();
    // The older form is taken over as entries after those already there, and its key goes.
    EXPECT_FALSE(prefs.HasKey(AdImpressionTracker::QueueKey));
    EXPECT_EQ(RecordKeys(), std::vector<std::string>({key(7), key(8), key(9)}));
    // The stored text has no space after the colon, unlike the text put in: the record was parsed
    // and written again, not cut out of the old array.
    EXPECT_EQ(prefs.GetString(key(9)), R"({"instanceName":"old2"})");
    gm::Json r = Record("new");
    t.TrackImpression(&r, "IronSource");
    EXPECT_EQ(RecordKeys(), std::vector<std::string>({key(7), key(8), key(9), key(10)}));
    EXPECT_EQ(ImpressionQueue::ParseRecord(prefs.GetString(key(10))).value_or(gm::Json())["instanceName"],
              "new");
    // The first is taken: its entry alone goes, the second is held by the server.
    ASSERT_TRUE(
        StepUntil([&] { return server().Requests().size() == 1 && t.impressionList().size() == 3; }, 5));
    EXPECT_EQ(RecordKeys(), std::vector<std::string>({key(8), key(9), key(10)}));
  }
  Restart();
  ImpressionServer fresh;
  ASSERT_TRUE(fresh.Start());
  Prepare(fresh.Url());
  AdImpressionTracker& t = NewTracker();
  ASSERT_TRUE(StepUntil([&] { return t.impressionList().empty(); }, 10));
  std::vector<std::string> arrived;
  for (const auto& r : server().Requests()) arrived.push_back(Body(r)["instanceName"]);
  for (const auto& r : fresh.Requests()) arrived.push_back(Body(r)["instanceName"]);
  // old1, held unanswered by the first server (which logs it only once answered), goes again.
  EXPECT_EQ(arrived, std::vector<std::string>({"row", "old1", "old2", "new"}));
  EXPECT_TRUE(RecordKeys().empty());
  EXPECT_EQ(Stored(), "<none>");
}

TEST_F(AdImpressionTrackerTest, DamagedRecordEntriesAreSetAsideAndTheGoodOnesKept) {
  auto& prefs = gm::PreferenceStore::Instance();
  const auto key = [](uint64_t s) { return ImpressionQueue::RecordKey(s); };
  const auto aside = [](uint64_t s) {
    // "MP_IMP_LIST" has 11 characters, so substr(11) keeps the dot and the 20 digits. Sequence 4
    // gives UnreadableQueueKey followed by ".00000000000000000004", so each damaged entry has a
    // place of its own.
    return std::string(AdImpressionTracker::UnreadableQueueKey) + ImpressionQueue::RecordKey(s).substr(11);
  };
  struct Case {
    uint64_t sequence;
    std::optional<std::string> text;  // nothing: an integer entry
    bool kept;
  } cases[] = {{1, "{\"instanceName\": ", false},
               {2, std::nullopt, false},
               {3, "[1, 2]", false},
               {4, R"({"instanceName": "a"})", true},
               {6, R"({"instanceName": "b"})", true},
               {UINT64_MAX, R"({"instanceName": "last"})", false}};
  // The entry at UINT64_MAX is a readable object and is still set aside: the sequence after it
  // would wrap round to 0 and sort before the others. With it gone, 6 is the largest kept and the
  // new record gets 7. The gap at 5 does no harm.
  for (const Case& c : cases) {
    if (c.text)
      prefs.SetString(key(c.sequence), *c.text);
    else
      prefs.SetInt(key(c.sequence), 5);
  }
  // Shares the prefix but lacks the 20 digits, so it is not taken for a record and has to stay as
  // it is.
  prefs.SetString("MP_IMP_LIST.12", "not a record key");
  server().SetScript({"stall"});
  {
    AdImpressionTracker& t = NewTracker();
    std::vector<std::string> kept;
    for (const auto& r : t.impressionList()) kept.push_back(r["instanceName"]);
    EXPECT_EQ(kept, std::vector<std::string>({"a", "b"}));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.sequence);
      // Set aside means moved: the damaged entry disappears from its own key, so the next start
      // does not meet it again.
      EXPECT_EQ(prefs.HasKey(key(c.sequence)), c.kept);
      EXPECT_EQ(prefs.GetString(aside(c.sequence), "<none>"), c.kept ? "<none>" : c.text.value_or(""));
      EXPECT_EQ(Logged("stored impression record " + key(c.sequence) +
                       " is not a JSON object, set aside under " + aside(c.sequence)),
                !c.kept);
    }
    EXPECT_EQ(prefs.GetString("MP_IMP_LIST.12"), "not a record key");
    gm::Json r = Record("new");
    t.TrackImpression(&r, "IronSource");
    EXPECT_TRUE(prefs.HasKey(key(7))) << "the next after the largest kept";
    EXPECT_TRUE(ImpressionQueue::Parse(Stored()).problem.empty());
  }
  Restart();
  {
    // Drops the messages of the first start, so that the check below sees only what the second one
    // logs.
    std::lock_guard lock(linesMutex);
    lines.clear();
  }
  // "a", "b" and "new".
  EXPECT_EQ(NewTracker().impressionList().size(), 3u);
  EXPECT_FALSE(Logged("set aside"));
}

TEST_F(AdImpressionTrackerTest, LifetimeRevenueSendsEachFloorOnceAndIsKeptAsInvariantText) {
  // The name is built from the floor: a decimal point becomes an underscore, and a whole number
  // has no decimals, so 1.0 gives "1" and not "1_0".
  EXPECT_EQ(AdImpressionTracker::RevenueEventName(0.1), "ad_revenue_over_0_1");
  EXPECT_EQ(AdImpressionTracker::RevenueEventName(0.5), "ad_revenue_over_0_5");
  EXPECT_EQ(AdImpressionTracker::RevenueEventName(1.0), "ad_revenue_over_1");
  EXPECT_EQ(AdImpressionTracker::RevenueEventName(2.0), "ad_revenue_over_2");
  server().SetScript({"stall"});
  gm::PreferenceStore::Instance().SetString(AdImpressionTracker::LifetimeRevenueKey, "0.4");
  {
    AdImpressionTracker& t = NewTracker();
    EXPECT_EQ(t.lifetimeRevenue(), 0.4);
    gm::Json r = Record("a");
    // The total goes from 0.4 to 0.45. The floors already behind the stored total are sent as
    // well, since this tracker has not walked them yet.
    t.TrackImpression(&r, "IronSource", 0.05);
    // Past 0.1 to 0.4, not yet 0.5 (0.4 itself is not passed before this impression).
    EXPECT_EQ(onceEvents, std::vector<std::string>({"ad_revenue_over_0_1", "ad_revenue_over_0_2",
                                                    "ad_revenue_over_0_3", "ad_revenue_over_0_4"}));
    EXPECT_EQ(t.actualFloor(), 4);
    t.TrackImpression(&r, "IronSource", 0.05);  // exactly 0.5 is not over it
    // Neither NaN nor a negative amount may change the total; either would spoil the stored sum
    // for good. The record itself is still queued.
    t.TrackImpression(&r, "IronSource", std::nan(""));
    t.TrackImpression(&r, "IronSource", -3.0);
    EXPECT_EQ(t.actualFloor(), 4);
    // The total goes from 0.5 to 2.5 and passes the floors 0.5, 1 and 2 in one call, which makes
    // seven.
    t.TrackImpression(&r, "IronSource", 2.0);
    EXPECT_EQ(t.actualFloor(), 7);
    EXPECT_EQ(onceEvents.size(), 7u);
    EXPECT_EQ(onceEvents.back(), "ad_revenue_over_2");
    EXPECT_DOUBLE_EQ(
        std::stod(gm::PreferenceStore::Instance().GetString(AdImpressionTracker::LifetimeRevenueKey)),
        t.lifetimeRevenue());
    gm::Json report = AdImpressionTracker::Report();
    EXPECT_EQ(report["revenue_thresholds_reached"].size(), 7u);
    // Five calls, five records: those with the unusable amounts are among them, and the stalled
    // server has released none.
    EXPECT_EQ(report["queued"], 5);
  }
  Restart();
  // After a restart the floors are walked again, but each once-only event went out once.
  AdImpressionTracker& again = NewTracker();
  gm::Json r = Record("b");
  again.TrackImpression(&r, "IronSource", 0.001);
  // The floor count is not stored, so a new tracker starts from zero and passes all seven again at
  // 2.501. Only the once-only link keeps the events from being repeated.
  EXPECT_EQ(again.actualFloor(), 7);
  EXPECT_EQ(onceSent.size(), 7u);

  // Text that is no number, a negative amount, NaN, a value beyond the range of double and a
  // decimal comma: each is read as 0. "0,5" must not be read by the rules of a locale.
  for (const char* bad : {"abc", "-1", "nan", "1e999", "0,5"}) {
    SCOPED_TRACE(bad);
    Restart();
    // Written after Restart and before NewTracker, because the stored total is read when the
    // tracker is initialized.
    gm::PreferenceStore::Instance().SetString(AdImpressionTracker::LifetimeRevenueKey, bad);
    EXPECT_EQ(NewTracker().lifetimeRevenue(), 0);
  }
}

TEST_F(AdImpressionTrackerTest, PastItsLimitTheQueueDropsItsOldestWaitingRecord) {
  server().SetScript({"stall"});
  AdImpressionTracker& t = NewTracker();
  const size_t limit = AdImpressionTracker::kMaxQueued;
  {
    // The inner block ends the transaction before any frame is stepped, so the whole queue is
    // stored by the time sending starts.
    gm::PreferenceStore::Transaction fill;  // one commit for the lot
    for (size_t i = 0; i < limit; ++i) {
      gm::Json r = Record(std::to_string(i));
      t.TrackImpression(&r, "IronSource");
    }
  }
  ASSERT_TRUE(StepUntil([&] { return t.impressionSending(); }, 1));
  Seconds(0.2);  // record 0 is on its way (the server holds it)
  EXPECT_EQ(t.impressionList().size(), limit);
  // A queue filled exactly to the limit drops nothing; only the next record does.
  EXPECT_EQ(AdImpressionTracker::Report()["dropped"], 0);
  gm::Json r = Record("new");
  t.TrackImpression(&r, "IronSource");
  ASSERT_EQ(t.impressionList().size(), limit);
  // Record 0 is kept (it may arrive); record 1 makes room.
  EXPECT_EQ(t.impressionList()[0]["instanceName"], "0");
  EXPECT_EQ(t.impressionList()[1]["instanceName"], "2");
  EXPECT_EQ(t.impressionList().back()["instanceName"], "new");
  // The entry of the dropped record has to leave the store too, or it would come back after a
  // restart.
  EXPECT_EQ(ImpressionQueue::Parse(Stored()).records.size(), limit);
  EXPECT_EQ(AdImpressionTracker::Report()["dropped"], 1);
  EXPECT_TRUE(Logged("more than 500 unsent records, the oldest is dropped"));
}

TEST_F(AdImpressionTrackerTest, WithoutATrackerTheReportReadsTheStore) {
  auto& prefs = gm::PreferenceStore::Instance();
  // No tracker is made in this test, so these figures come from the store alone.
  gm::Json report = AdImpressionTracker::Report();
  EXPECT_EQ(report["queued"], 0);
  EXPECT_EQ(report["lifetime_revenue"], 0.0);
  EXPECT_TRUE(report["revenue_thresholds_reached"].empty());
  prefs.SetString(AdImpressionTracker::QueueKey, R"([{"a": "1"}, 2, {"b": "2"}])");
  prefs.SetString(AdImpressionTracker::LifetimeRevenueKey, "1.5");
  report = AdImpressionTracker::Report();
  // The bare 2 in the array is not an object and is not counted.
  EXPECT_EQ(report["queued"], 2);
  EXPECT_EQ(report["lifetime_revenue"], 1.5);
  // 1.5 lies over the six floors up to 1 but not over 2.
  EXPECT_EQ(report["revenue_thresholds_reached"],
            gm::Json({"ad_revenue_over_0_1", "ad_revenue_over_0_2", "ad_revenue_over_0_3",
                      "ad_revenue_over_0_4", "ad_revenue_over_0_5", "ad_revenue_over_1"}));
}

TEST_F(AdImpressionTrackerTest, WithoutAServerOrWithTheServerDownTheRecordsStayQueued) {
  for (bool set : {false, true}) {
    SCOPED_TRACE(set);
    TearDown();
    SetUp();
    // Started and stopped again just to get an address where nothing listens any more.
    ImpressionServer gone;
    ASSERT_TRUE(gone.Start());
    const std::string url = gone.Url();
    gone.Stop();
    std::string error;
    // Replaces the settings Prepare loaded in SetUp; the clock and the granted consent stay.
    ASSERT_TRUE(
        gm::Settings::LoadText(set ? R"({"servers": {"impressions": ")" + url + R"("}})" : "{}", error));
    AdImpressionTracker& t = NewTracker();
    gm::Json r = Record("a");
    t.TrackImpression(&r, "IronSource");
    // A missing server counts as a failure just like one that does not answer. The third failure
    // comes after waits of 1 and 8 seconds, well within the limit.
    ASSERT_TRUE(StepUntil([&] { return t.failCount() >= 3; }, 60));
    EXPECT_EQ(t.impressionList().size(), 1u);
    EXPECT_EQ(ImpressionQueue::Parse(Stored()).records.size(), 1u);
    // Tells the two causes apart: the message appears only when the settings name no server.
    EXPECT_EQ(Logged("no impression-data server is set"), !set);
  }
}

}  // namespace
}  // namespace Tarnwick::test

namespace Tarnwick::test {
namespace {

TEST(ImpressionQueueKeys, RecordKeysSortAsTheirSequenceAndOnlyTheirOwnFormReadsBack) {
  // The number is padded to 20 digits, the length of the largest uint64_t, so the order of the
  // keys as text is the order of the sequences.
  EXPECT_EQ(ImpressionQueue::RecordKey(0), "MP_IMP_LIST.00000000000000000000");
  EXPECT_EQ(ImpressionQueue::RecordKey(UINT64_MAX), "MP_IMP_LIST.18446744073709551615");
  // Without the padding "10" would sort before "9", and records would be read back in the wrong
  // order.
  EXPECT_LT(ImpressionQueue::RecordKey(9), ImpressionQueue::RecordKey(10));
  for (uint64_t s : {uint64_t{0}, uint64_t{42}, UINT64_MAX})
    EXPECT_EQ(ImpressionQueue::RecordSequence(ImpressionQueue::RecordKey(s)), s);
  // Nearly right forms that must be refused: no number, too few digits, another prefix, a letter,
  // a sign, and 20 nines, which has the right length but is larger than UINT64_MAX.
  for (const char* other : {"MP_IMP_LIST", "MP_IMP_LIST.12", "MP_IMP_LIST_UNREADABLE.00000000000000000001",
                            "MP_IMP_LIST.0000000000000000000x", "MP_IMP_LIST.99999999999999999999",
                            "MP_IMP_LIST.-0000000000000000001", "XP_IMP_LIST.00000000000000000001"})
    EXPECT_FALSE(ImpressionQueue::RecordSequence(other)) << other;
}

}  // namespace
}  // namespace Tarnwick::test
