// Remote configuration as the game runs it: the kit's service over the desktop client, which fetches from a
// loopback server (or a file) on its own threads.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/core/support/TempDir.h"
#include "kit/plinth/FirebaseConfigHelper.h"
#include "kit/plinth/FirebaseRemoteConfig.h"
#include "kit/plinth/IFirebaseRemoteConfigService.h"
#include "platform/android/natives/RemoteConfigNative.h"
#include "platform/core/MainThreadQueue.h"
#include "support/KitRun.h"
#include "support/LoopbackHttpServer.h"

namespace Tarnwick {
namespace {

using gm::testing::KitRun;
using Halvix::Core;
using Halvix::Firebase::IFirebaseRemoteConfigService;

// A run's view of the service: its events and where they came from.
struct Harness {
  // Starts the run and subscribes before any fetch is requested, so no result can be missed.
  // Native settings are made before this call. The handlers capture this, so the harness is
  // declared ahead of its KitRun and outlives it. A failed ASSERT here leaves only Begin, not the
  // calling test.
  void Begin(KitRun& run) {
    ASSERT_TRUE(run.Start());
    service_ = Core::GetService<IFirebaseRemoteConfigService>();
    ASSERT_TRUE(service_);
    service_->RemoteConfigLoadingSucceeded.Subscribe([this](const IFirebaseRemoteConfigService::Values& v) {
      ++succeeded_;
      // Once an event arrives off the main thread the flag stays false, whatever later events do.
      mainThread_ = mainThread_ && gm::MainThreadQueue::IsMainThread();
      seen_ = v;
    });
    service_->RemoteConfigLoadingFailed.Subscribe([this] {
      ++failed_;
      mainThread_ = mainThread_ && gm::MainThreadQueue::IsMainThread();
    });
    // The service becomes ready only after some frames, and the tests fetch only after that.
    ASSERT_TRUE(run.StepUntil([this] { return service_->IsRemoteConfigInitialized(); }, 1));
  }
  // The counters are never reset, so this stays true after the first result. Waiting for a second
  // fetch needs a condition of its own, such as failed_ == 1.
  bool Answered() const { return succeeded_ + failed_ > 0; }
  // Registers the answer before the server starts. Body and status are captured by value because
  // the handler runs after this call has returned.
  void Serve(const std::string& body, int status = 200) {
    server_.server().Get("/config", [body, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
    server_.Start();
  }

  // Declared first and so destroyed last: the directory outlasts the server and the service
  // reference below.
  TempDir data_;
  ConsoleCapture console_;
  gm::test::LoopbackHttpServer server_;
  std::shared_ptr<IFirebaseRemoteConfigService> service_;
  int succeeded_ = 0, failed_ = 0;
  // Starts true, so it says something only once an event has been counted.
  bool mainThread_ = true;
  IFirebaseRemoteConfigService::Values seen_;
};

// Inheriting the harness lets a test with a single run use its members directly. Tests with
// several runs create a local Harness for each, since counters and subscriptions must not carry
// over.
class RemoteConfigService : public ::testing::Test, public Harness {};

TEST_F(RemoteConfigService, ValuesArriveAfterTheLatencyOnTheMainThreadAndReadByKey) {
  // The third value is blank on purpose: it is delivered with the others but must read as absent.
  Serve(R"({"AD_INTERSTITIAL_INTERVAL": "45.5", "RATING_ENABLED": "FALSE", "STORE_VERSION": "  "})");
  KitRun run(data_.path());
  run.Natives().remoteConfig.url = server_.Url("/config");
  run.Natives().remoteConfig.latencySeconds = 1.0;
  Begin(run);
  // Before the fetch every reader has its default.
  std::string value = "FALSE";
  // A failed lookup must leave the caller's variable untouched, which lets callers preload it with
  // their default.
  EXPECT_FALSE(FirebaseConfigHelper::TryGetValueForKey("RATING_ENABLED", value));
  EXPECT_EQ(value, "FALSE");
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("RATING_ENABLED"), "");
  const double asked = run.Now();
  service_->FetchRemoteConfig();
  ASSERT_TRUE(run.StepUntil([this] { return Answered(); }, 5));
  // The tolerance absorbs rounding in a clock that is advanced in steps.
  EXPECT_GE(run.Now() - asked, 1.0 - 1e-6);
  EXPECT_EQ(succeeded_, 1);
  EXPECT_EQ(failed_, 0);
  EXPECT_TRUE(mainThread_);
  // The event carries the values as served, so the blank STORE_VERSION is still counted among the
  // three.
  EXPECT_EQ(seen_.size(), 3u);
  EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("AD_INTERSTITIAL_INTERVAL"), "45.5");
  // White space only reads as absent.
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("STORE_VERSION"), "");
  ASSERT_TRUE(FirebaseConfigHelper::TryGetValueForKey("RATING_ENABLED", value));
  // The fallback is true, so a false result can only come from the text that was read.
  EXPECT_FALSE(FirebaseConfigHelper::ParseBool(value, true));
  // The fallback of 60 differs from the served number, so 45.5 proves that the remote value was
  // used.
  EXPECT_DOUBLE_EQ(
      FirebaseConfigHelper::ParseNumber(FirebaseRemoteConfig::GetValueForKey("AD_INTERSTITIAL_INTERVAL"), 60),
      45.5);
}

TEST_F(RemoteConfigService, AFailedFetchKeepsTheDefaultsAndTheEarlierValues) {
  struct Case {
    // arrange prepares the harness and the native settings before Begin starts the run; logged is
    // a fragment that the warning must contain.
    const char* name;
    std::function<void(Harness&, KitRun&)> arrange;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"server error",
       [](Harness& t, KitRun& r) {
         // The status alone decides here: the body is not JSON either, but the warning has to name
         // the HTTP status.
         t.Serve("oops", 500);
         r.Natives().remoteConfig.url = t.server_.Url("/config");
       },
       "HTTP 500"},
      {"garbage",
       [](Harness& t, KitRun& r) {
         // The text breaks off inside a value, so the answer arrives with status 200 and fails
         // only in parsing.
         t.Serve("{\"AD_VIDEO_ENABLED\": tru");
         r.Natives().remoteConfig.url = t.server_.Url("/config");
       },
       "not JSON"},
      {"nested value",
       [](Harness& t, KitRun& r) {
         // Valid JSON, but one value that is not a string fails the whole fetch, and the warning
         // names its key.
         t.Serve(R"({"AD_VIDEO_ENABLED": {"x": 1}})");
         r.Natives().remoteConfig.url = t.server_.Url("/config");
       },
       "'AD_VIDEO_ENABLED' is not a string"},
      {"offline", [](Harness&, KitRun& r) { r.Natives().remoteConfig.noNetwork = true; }, "no network"},
      {"refused", [](Harness&, KitRun& r) { r.Natives().remoteConfig.fail = true; }, "refused"},
      {"nothing set", [](Harness&, KitRun&) {}, "no remote-configuration server or file"},
      {"missing file",
       [](Harness& t, KitRun& r) { r.Natives().remoteConfig.file = (t.data_.path() / "nope.json").string(); },
       "nope.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the run so that it is destroyed after it; each case also gets its own data
    // directory, so no cache from another case can answer.
    Harness t;
    KitRun run(t.data_.path());
    run.Natives().remoteConfig.latencySeconds = 0.1;
    c.arrange(t, run);
    t.Begin(run);
    t.service_->FetchRemoteConfig();
    ASSERT_TRUE(run.StepUntil([&] { return t.Answered(); }, 5));
    EXPECT_EQ(t.failed_, 1);
    EXPECT_EQ(t.succeeded_, 0);
    EXPECT_TRUE(t.mainThread_);
    EXPECT_FALSE(t.service_->IsRemoteConfigLoaded());
    // 60 is the fallback passed in, so this shows that the reader found no value.
    EXPECT_EQ(FirebaseConfigHelper::ParseNumber(
                  FirebaseRemoteConfig::GetValueForKey("AD_INTERSTITIAL_INTERVAL"), 60),
              60);
    // One clear line says why.
    EXPECT_EQ(t.console_.Count(gm::LogLevel::Warning), 1u);
    EXPECT_TRUE(t.console_.Contains(gm::LogLevel::Warning, c.logged));
  }
}

TEST_F(RemoteConfigService, AStalledServerFailsAtTheTimeOutOfEngineTime) {
  // Atomic because the handler sets it on a server thread while the test thread reads it.
  std::atomic<bool> asked{false};
  server_.server().Get("/config", [&](const httplib::Request&, httplib::Response& res) {
    asked = true;
    // Holds the answer back until Release at the end of the test, so the client has to give up by
    // itself.
    server_.WaitForRelease();
    res.set_content("{}", "application/json");
  });
  server_.Start();
  KitRun run(data_.path());
  run.Natives().remoteConfig.url = server_.Url("/config");
  run.Natives().remoteConfig.latencySeconds = 0;
  Begin(run);
  const double start = run.Now();
  service_->FetchRemoteConfig();
  // Allows two seconds beyond the time-out, so that a late failure still arrives and is judged by
  // the tolerance check below.
  ASSERT_TRUE(
      run.StepUntil([this] { return Answered(); }, gm::android::RemoteConfigNative::FetchTimeoutSeconds + 2));
  // Shows that the request reached the server, so the failure comes from waiting and not from a
  // refused connection.
  EXPECT_TRUE(asked);
  EXPECT_EQ(failed_, 1);
  // Measured on the run's own clock, the same one that StepUntil advances.
  EXPECT_NEAR(run.Now() - start, gm::android::RemoteConfigNative::FetchTimeoutSeconds, 0.1);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning, "no answer within 5 s"));
  server_.Release();
}

TEST_F(RemoteConfigService, ASecondStartWithinTheMinimumIntervalAnswersFromTheCache) {
  std::atomic<int> requests{0};
  server_.server().Get("/config", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content(R"({"AD_BANNER_ENABLED": "true"})", "application/json");
  });
  server_.Start();
  // Both starts use the fixture's data directory, not the one in the local harness, and that is
  // how the first start's cache reaches the second.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    Harness t;
    KitRun run(data_.path());
    // The second start is offline: within the interval the client does not need the network.
    run.Natives().remoteConfig.url = server_.Url("/config");
    run.Natives().remoteConfig.noNetwork = start == 1;
    t.Begin(run);
    t.service_->FetchRemoteConfig();
    ASSERT_TRUE(run.StepUntil([&] { return t.Answered(); }, 5));
    EXPECT_EQ(t.succeeded_, 1);
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("AD_BANNER_ENABLED"), "true");
  }
  // One request for two successful starts: the second never reached the server.
  EXPECT_EQ(requests, 1);
  // A failed fetch later in a run keeps the values of the earlier success.
  Harness t;
  KitRun run(data_.path());
  run.Natives().remoteConfig.url = server_.Url("/config");
  t.Begin(run);
  t.service_->FetchRemoteConfig();
  ASSERT_TRUE(run.StepUntil([&] { return t.Answered(); }, 5));
  // Without this removal the next fetch could be answered from the cache, and the wait for a
  // failure would run out.
  std::filesystem::remove(data_.path() / gm::android::RemoteConfigNative::CacheFileName);
  run.Natives().remoteConfig.fail = true;
  t.service_->FetchRemoteConfig();
  // Answered is already true from the first fetch, so the failure count is what marks the second
  // result.
  ASSERT_TRUE(run.StepUntil([&] { return t.failed_ == 1; }, 5));
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("AD_BANNER_ENABLED"), "true");
}

TEST(RemoteValueReaders, WithoutTheKitEveryReaderHasItsDefault) {
  // A bare engine without a kit run: no service is registered, and the static readers have to cope
  // with that.
  gm::Engine engine;
  std::string value = "FALSE";
  EXPECT_FALSE(FirebaseConfigHelper::TryGetValueForKey("AD_VIDEO_ENABLED", value));
  EXPECT_EQ(value, "FALSE");
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("AD_VIDEO_ENABLED"), "");
  EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigReady());
  EXPECT_EQ(FirebaseRemoteConfig::Service(), nullptr);
}

TEST(RemoteValueFormats, ParseInTheInvariantFormWhateverTheText) {
  // Each text goes through all three parsers, and a column holds the fallback where its parser
  // rejects the text. "1e2" is the number 100 but no integer, so it gives 7. Surrounding spaces
  // are accepted (" 3 " gives 3), while a decimal comma, trailing letters and "nan" are refused.
  struct Case {
    const char* text;
    double number;
    int64_t integer;
    bool flag;
  };
  // Defaults: 60, 7, and the flag's fallback (true).
  const std::vector<Case> cases = {
      {"45.5", 45.5, 7, true}, {"10", 10, 10, true},      {" 3 ", 3, 3, true},     {"abc", 60, 7, true},
      {"4,5", 60, 7, true},    {"1e2", 100, 7, true},     {"", 60, 7, true},       {"nan", 60, 7, true},
      {"TRUE", 60, 7, true},   {"false", 60, 7, false},   {"FaLsE", 60, 7, false}, {"+2", 2, 2, true},
      {"12abc", 60, 7, true},  {"-0.25", -0.25, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(FirebaseConfigHelper::ParseNumber(c.text, 60), c.number);
    EXPECT_EQ(FirebaseConfigHelper::ParseInteger(c.text, 7), c.integer);
    // With true as the fallback only the "false" spellings show a parsed result; "TRUE" cannot be
    // told apart from rejected text here.
    EXPECT_EQ(FirebaseConfigHelper::ParseBool(c.text, true), c.flag);
  }
}

}  // namespace
}  // namespace Tarnwick
