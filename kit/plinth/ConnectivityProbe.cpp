/*
 * Sends one HTTP request and reduces its outcome to a yes or no. Check notes the current run
 * number and starts the request; both its early exit and the response handler end in Answer, which
 * posts to the main-thread queue. The run number is compared inside the posted task, just before
 * the callback would be called.
 */
#include "kit/plinth/ConnectivityProbe.h"

#include <chrono>
#include <memory>
#include <utility>

#include "platform/core/MainThreadQueue.h"
#include "platform/core/StaticRegistry.h"
#include "platform/net/HttpClient.h"
#include "platform/settings/Settings.h"

namespace Tarnwick {

namespace {
// Bumped with every engine run, so an answer to an earlier run is dropped.
uint64_t run = 0;
const bool registered = gm::StaticRegistry::Register([] { ++run; });

void Answer(std::function<void(bool)> done, bool online, uint64_t askedIn) {
  gm::MainThreadQueue::Engine().Post([done = std::move(done), online, askedIn] {
    if (askedIn == run && done) done(online);
  });
}
}  // namespace

void ConnectivityProbe::Check(std::function<void(bool online)> done) {
  (void)registered;
  // Read before the request starts: if asked in run 3 and answered in run 4, the numbers differ
  // and the answer is dropped.
  const uint64_t askedIn = run;
  auto url = gm::Settings::ServerUrl("connectivity_probe");
  if (!url) return Answer(std::move(done), false, askedIn);
  gm::HttpRequest request;
  request.url = *url;
  request.followRedirects = false;  // a redirect is an answer too
  request.connectTimeout = std::chrono::seconds(kTimeoutSeconds);
  request.stallTimeout = std::chrono::seconds(kTimeoutSeconds);
  request.totalTimeout = std::chrono::seconds(kTimeoutSeconds);
  request.maxBodyInMemory = 256 * 1024;
  gm::HttpClient::Shared().Start(std::move(request), [done = std::move(done), askedIn](gm::HttpResponse& r) {
    // Since redirects are not followed, a 302 arrives here as it is and counts as online; a 404
    // does not.
    Answer(done, r.error == gm::HttpError::None && r.status >= 200 && r.status < 400, askedIn);
  });
}

}  // namespace Tarnwick
