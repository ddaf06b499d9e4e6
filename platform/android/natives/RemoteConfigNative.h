#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/android/JavaObject.h"
#include "platform/android/natives/RemoteValues.h"

namespace gm {
class HttpTransfer;
}

namespace gm::android {

class JavaProxy;

// The desktop remote-configuration client, "com.halvix.firebase.remoteconfig.FirebaseRemoteConfigWrapper":
//   static getInstance()                  the one instance of the run
//   setRemoteConfigListener(proxy)        callbacks InitializeSucceeded, FetchSucceeded, FetchFailed
//   initialize(long minimumFetchInterval) ready at once, also offline (answers InitializeSucceeded)
//   fetch()                               after the settings' latency: the values of the last successful
//                                         fetch when it is younger than the interval (kept in the persistent
//                                         folder, so a second start answers from it), else a GET of the
//                                         settings' URL, else the settings' file; offline, refused, failed,
//                                         timed out or garbled: one warning line and FetchFailed
//   getConfigEntries()                    list of records with String fields key and value
// Callbacks come from the natives' thread or the network thread, never the main thread. The fetch gives up
// after FetchTimeoutSeconds of unscaled engine time (the same bounds the transfer itself in real time).
class RemoteConfigNative : public JavaObject {
 public:
  static constexpr const char* ClassName = "com.halvix.firebase.remoteconfig.FirebaseRemoteConfigWrapper";
  static constexpr const char* EntryClassName = "com.halvix.firebase.remoteconfig.ConfigEntry";
  static constexpr double FetchTimeoutSeconds = 5.0;
  // In the persistent folder: {"fetched_at": unix seconds, "values": {...}}.
  static constexpr const char* CacheFileName = "remote_config_cache.json";

  static void Register();
  static std::shared_ptr<RemoteConfigNative> Instance();

  RemoteConfigNative();
  ~RemoteConfigNative() override;

 private:
  struct Fetch;
  JavaResult SetListener(const JavaArgs& args);
  JavaResult Initialize(const JavaArgs& args);
  JavaResult StartFetch(const JavaArgs& args);
  JavaResult GetConfigEntries(const JavaArgs& args);

  void RunFetch();
  void FetchFromUrl(const std::string& url);
  void FetchFromFile(const std::string& file);
  // From any thread: apply (or refuse) a document and call back.
  void Finish(const std::shared_ptr<Fetch>& fetch, bool ok, const std::string& text, const std::string& why,
              const std::string& source);
  void Succeed(RemoteValues::Entries entries, bool store);
  void Fail(const std::string& why);
  bool AnswerFromCache();
  void Notify(const char* callback);

  std::mutex mutex_;
  std::shared_ptr<JavaProxy> listener_;
  int64_t minimumFetchInterval_ = 0;
  bool fetching_ = false;
  RemoteValues::Entries entries_;
  std::shared_ptr<Fetch> current_;
};

}  // namespace gm::android
