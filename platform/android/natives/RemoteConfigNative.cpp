/*
 * Serves key-value configuration to Java callers and reports outcomes through a listener proxy.
 * StartFetch marks a fetch as running and, after the configured latency, RunFetch tries the stored
 * values first and then a URL or a file. URL and file results pass through Finish, which lets one
 * answer per fetch through and ends in Succeed or Fail; a cached answer goes to Succeed directly.
 * mutex_ guards the listener, interval, running flag, entries and current fetch, and is released
 * before the listener is invoked. Answers posted for later are tied to a run number, so those of
 * an earlier run are dropped.
 */
#include "platform/android/natives/RemoteConfigNative.h"

#include <chrono>
#include <cstring>

#include "platform/android/JavaClass.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/NativeSettings.h"
#include "platform/android/NativeThread.h"
#include "platform/android/NativeTimers.h"
#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"
#include "platform/files/AppFolders.h"
#include "platform/files/FileReader.h"
#include "platform/files/FileWriter.h"
#include "platform/json/Json.h"
#include "platform/net/HttpClient.h"

namespace gm::android {

namespace {
// Guards instance, which is built at the first Instance call and dropped by the registered
// callback, so a later call starts with a new client.
std::mutex instanceMutex;
std::shared_ptr<RemoteConfigNative> instance;
const bool registered = StaticRegistry::Register([] {
  std::lock_guard lock(instanceMutex);
  instance.reset();
});

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<std::string> ReadText(const std::filesystem::path& path, std::string& why) {
  std::string text;
  if (auto e = FileReader::ReadLimited(path, RemoteValues::kMaxBytes, text)) {
    why = "'" + path.string() + "' " + *e;
    return std::nullopt;
  }
  return text;
}
}  // namespace

// State shared by the time-out, the transfer's completion and Finish, which may run on different
// threads. It is held by shared_ptr so that whichever comes last still finds it.
struct RemoteConfigNative::Fetch {
  uint64_t run = 0;
  std::atomic<uint64_t> timer{0};
  std::atomic<bool> done{false};
  std::atomic<bool> timedOut{false};
  std::shared_ptr<HttpTransfer> transfer;
  std::mutex mutex;  // guards transfer
};

void RemoteConfigNative::Register() {
  JavaClass::Define(ClassName, "getInstance", [](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<>(args, why)) return JavaResult::Fail(why);
    return JavaResult::Ok(std::static_pointer_cast<JavaObject>(Instance()));
  });
}

std::shared_ptr<RemoteConfigNative> RemoteConfigNative::Instance() {
  (void)registered;
  std::lock_guard lock(instanceMutex);
  if (!instance) instance = std::make_shared<RemoteConfigNative>();
  return instance;
}

RemoteConfigNative::RemoteConfigNative() : JavaObject(ClassName) {
  DefineMethod("setRemoteConfigListener", [this](const JavaArgs& a) { return SetListener(a); });
  DefineMethod("initialize", [this](const JavaArgs& a) { return Initialize(a); });
  DefineMethod("fetch", [this](const JavaArgs& a) { return StartFetch(a); });
  DefineMethod("getConfigEntries", [this](const JavaArgs& a) { return GetConfigEntries(a); });
}

// done is set before the cancel, so that Finish ignores a completion the cancel provokes. The
// pointer is copied out under mutex_ first, so the two locks are not held together.
RemoteConfigNative::~RemoteConfigNative() {
  std::shared_ptr<Fetch> f;
  {
    std::lock_guard lock(mutex_);
    f = current_;
  }
  if (f) {
    f->done = true;
    std::lock_guard lock(f->mutex);
    if (f->transfer) f->transfer->Cancel();
  }
}

JavaResult RemoteConfigNative::SetListener(const JavaArgs& args) {
  std::string why;
  if (!JavaArgsMatch<std::shared_ptr<JavaProxy>>(args, why)) return JavaResult::Fail(why);
  std::lock_guard lock(mutex_);
  // Notify reads the listener at the moment it calls, so one set during a fetch receives that
  // fetch's answer.
  listener_ = std::get<std::shared_ptr<JavaProxy>>(args[0]);
  return JavaResult::Ok();
}

JavaResult RemoteConfigNative::Initialize(const JavaArgs& args) {
  std::string why;
  if (!JavaArgsMatch<int64_t>(args, why)) return JavaResult::Fail(why);
  {
    std::lock_guard lock(mutex_);
    // Counted in seconds, as it is compared with a difference of Unix times. With 0 or less no
    // stored answer is young enough, and a fetch goes past the cache.
    minimumFetchInterval_ = std::get<int64_t>(args[0]);
  }
  // The client is ready without network; only fetching needs it.
  auto self = std::static_pointer_cast<RemoteConfigNative>(shared_from_this());
  const uint64_t run = NativeTimers::Run();
  NativeThread::Post([self, run] {
    if (run == NativeTimers::Run()) self->Notify("InitializeSucceeded");
  });
  return JavaResult::Ok();
}

JavaResult RemoteConfigNative::StartFetch(const JavaArgs& args) {
  std::string why;
  if (!JavaArgsMatch<>(args, why)) return JavaResult::Fail(why);
  {
    std::lock_guard lock(mutex_);
    if (fetching_) return JavaResult::Ok();  // the running fetch answers this one too
    // Set before the latency starts, so a second fetch() during the wait is covered as well;
    // Succeed and Fail clear it.
    fetching_ = true;
  }
  auto self = std::static_pointer_cast<RemoteConfigNative>(shared_from_this());
  NativeTimers::After(NativeSettings::Current().remoteConfig.latencySeconds, [self] { self->RunFetch(); });
  return JavaResult::Ok();
}

JavaResult RemoteConfigNative::GetConfigEntries(const JavaArgs& args) {
  std::string why;
  if (!JavaArgsMatch<>(args, why)) return JavaResult::Fail(why);
  std::vector<JavaValue> items;
  std::lock_guard lock(mutex_);
  items.reserve(entries_.size());
  for (const auto& [k, v] : entries_)
    items.emplace_back(MakeJavaRecord(EntryClassName, {{"key", k}, {"value", v}}));
  return JavaResult::Ok(MakeJavaList(std::move(items)));
}

// Main thread, after the latency.
void RemoteConfigNative::RunFetch() {
  const auto& settings = NativeSettings::Current().remoteConfig;
  // Stored values come before the offline and failure settings, so a young enough cache still
  // answers with either of them set.
  if (AnswerFromCache()) return;
  if (settings.noNetwork) return Fail("the device has no network");
  if (settings.fail) return Fail("the server refused the fetch (remote_config.fail is set)");
  if (!settings.url.empty()) return FetchFromUrl(settings.url);
  if (!settings.file.empty()) return FetchFromFile(settings.file);
  Fail("no remote-configuration server or file is set");
}

bool RemoteConfigNative::AnswerFromCache() {
  int64_t interval;
  {
    std::lock_guard lock(mutex_);
    interval = minimumFetchInterval_;
  }
  std::string why;
  auto text = ReadText(AppFolders::Persistent() / CacheFileName, why);
  // No warning here: a missing file is the normal state before the first successful fetch.
  if (!text) return false;
  Json cache = Json::parse(*text, nullptr, false);
  if (!cache.is_object() || !cache.contains("fetched_at") || !cache["fetched_at"].is_number_integer() ||
      !cache.contains("values")) {
    Console::Warning("Remote config: the stored values are damaged; fetching again");
    return false;
  }
  // With an interval of 3600, values stored 3599 seconds ago are used and those stored 3600
  // seconds ago are fetched again.
  const int64_t age = UnixNow() - cache["fetched_at"].get<int64_t>();
  // A clock set back makes the stored values look younger than they are: fetch again.
  if (age < 0 || age >= interval) return false;
  RemoteValues::Entries entries;
  // Passing the values through Parse again holds a file changed on disk to the same rules as a
  // fetched document.
  if (!RemoteValues::Parse(cache["values"].dump(), entries, why)) {
    Console::Warning("Remote config: the stored values are damaged (" + why + "); fetching again");
    return false;
  }
  auto self = std::static_pointer_cast<RemoteConfigNative>(shared_from_this());
  const uint64_t run = NativeTimers::Run();
  // store is false so that fetched_at stays as it was; writing it anew at a cached answer would
  // make old values look fresh and could keep them from expiring.
  NativeThread::Post([self, run, entries = std::move(entries)]() mutable {
    if (run == NativeTimers::Run()) self->Succeed(std::move(entries), false);
  });
  return true;
}

void RemoteConfigNative::FetchFromUrl(const std::string& url) {
  auto fetch = std::make_shared<Fetch>();
  fetch->run = NativeTimers::Run();
  {
    std::lock_guard lock(mutex_);
    current_ = fetch;
  }
  auto self = std::static_pointer_cast<RemoteConfigNative>(shared_from_this());
  const auto limit = std::chrono::milliseconds(static_cast<int64_t>(FetchTimeoutSeconds * 1000));
  HttpRequest request;
  request.url = url;
  request.headers.emplace_back("Accept", "application/json");
  request.connectTimeout = limit;
  request.stallTimeout = limit;
  request.totalTimeout = limit;
  request.maxBodyInMemory = RemoteValues::kMaxBytes;
  // The time-out runs on engine time; the transfer's own limits bound it in real time as well.
  // The time-out answers from the natives' thread at once (the transfer's own end may come later and is then
  // ignored), so a run's frames do not depend on how fast the network thread notices the cancel.
  fetch->timer = NativeTimers::After(FetchTimeoutSeconds, [self, fetch, url] {
    // Set before the cancel, so if the transfer then ends with an error, its completion reports
    // the time-out instead.
    fetch->timedOut = true;
    {
      std::lock_guard l(fetch->mutex);
      if (fetch->transfer) fetch->transfer->Cancel();
    }
    NativeThread::Post([self, fetch, url] {
      self->Finish(fetch, false, {},
                   "no answer within " + std::to_string(static_cast<int>(FetchTimeoutSeconds)) + " s", url);
    });
  });
  // Held across Start so that the time-out cannot look at transfer while it is being assigned.
  std::lock_guard lock(fetch->mutex);
  fetch->transfer = HttpClient::Shared().Start(std::move(request), [self, fetch, url](HttpResponse& r) {
    NativeTimers::Cancel(fetch->timer);
    if (fetch->timedOut) {
      self->Finish(fetch, false, {},
                   "no answer within " + std::to_string(static_cast<int>(FetchTimeoutSeconds)) + " s", url);
    } else if (r.error != HttpError::None) {
      self->Finish(fetch, false, {}, r.errorMessage.empty() ? "the transfer failed" : r.errorMessage, url);
    } else if (!r.ok()) {
      self->Finish(fetch, false, {}, "HTTP " + std::to_string(r.status), url);
    } else {
      self->Finish(fetch, true, r.body, {}, url);
    }
  });
}

void RemoteConfigNative::FetchFromFile(const std::string& file) {
  auto fetch = std::make_shared<Fetch>();
  fetch->run = NativeTimers::Run();
  auto self = std::static_pointer_cast<RemoteConfigNative>(shared_from_this());
  // The file is read on the natives' thread, so a slow disk does not hold up the main thread.
  NativeThread::Post([self, fetch, file] {
    std::string why;
    auto text = ReadText(file, why);
    self->Finish(fetch, text.has_value(), text.value_or(""), why, file);
  });
}

void RemoteConfigNative::Finish(const std::shared_ptr<Fetch>& fetch, bool ok, const std::string& text,
                                const std::string& why, const std::string& source) {
  // The exchange lets the first caller through: when the time-out and the transfer's completion
  // both arrive, the second finds done already true and returns.
  if (fetch->done.exchange(true) || fetch->run != NativeTimers::Run()) return;
  {
    std::lock_guard lock(mutex_);
    if (current_ == fetch) current_.reset();
  }
  if (!ok) return Fail(why + " (" + source + ")");
  RemoteValues::Entries entries;
  std::string reason;
  if (!RemoteValues::Parse(text, entries, reason)) return Fail(reason + " (" + source + ")");
  Succeed(std::move(entries), true);
}

void RemoteConfigNative::Succeed(RemoteValues::Entries entries, bool store) {
  // Written before mutex_ is taken, so disk work does not block getConfigEntries. A failed write
  // costs only a warning, and the values still apply for this run.
  if (store) {
    Json values = Json::object();
    for (const auto& [k, v] : entries) values[k] = v;
    Json cache = {{"fetched_at", UnixNow()}, {"values", values}};
    const std::string text = cache.dump();
    if (int err =
            FileWriter::WriteAtomically(AppFolders::Persistent() / CacheFileName, text.data(), text.size()))
      Console::Warning("Remote config: cannot keep the fetched values: " + std::string(std::strerror(err)));
  }
  {
    std::lock_guard lock(mutex_);
    // Entries and flag change before the callback, so a listener that at once calls
    // getConfigEntries or fetch sees the new values and can start another fetch.
    entries_ = std::move(entries);
    fetching_ = false;
  }
  Notify("FetchSucceeded");
}

// entries_ is left alone, so values from an earlier success remain readable.
void RemoteConfigNative::Fail(const std::string& why) {
  Console::Warning("Remote config: fetch failed: " + why + "; the defaults stay in force");
  {
    std::lock_guard lock(mutex_);
    fetching_ = false;
  }
  // The failure is answered from the natives' thread as any other answer.
  if (NativeThread::IsNativeThread() || HttpClient::IsNetworkThread()) return Notify("FetchFailed");
  // Reached when RunFetch fails on the main thread, where the listener must not be called.
  auto self = std::static_pointer_cast<RemoteConfigNative>(shared_from_this());
  const uint64_t run = NativeTimers::Run();
  NativeThread::Post([self, run] {
    if (run == NativeTimers::Run()) self->Notify("FetchFailed");
  });
}

// The pointer is copied and the lock released before Invoke, because the listener may call back
// into methods that take mutex_, and a std::mutex must not be locked twice by one thread.
void RemoteConfigNative::Notify(const char* callback) {
  std::shared_ptr<JavaProxy> listener;
  {
    std::lock_guard lock(mutex_);
    listener = listener_;
  }
  if (listener) listener->Invoke(callback);
}

}  // namespace gm::android
