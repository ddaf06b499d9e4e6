/*
 * Builds the GET and POST requests of cross-promotion and sends them through the shared HTTP
 * client. Send overwrites the request's time-outs and body limit with its own, then moves the
 * answer to the main thread before the caller sees it.
 */
#include "kit/halvix/crosspromo/CrossPromoHttp.h"

#include <atomic>
#include <memory>

#include "platform/core/MainThreadQueue.h"
#include "platform/core/StaticRegistry.h"
#include "platform/net/HttpClient.h"

namespace Halvix::CrossPromo {

namespace {
// Kept in milliseconds; the registered callback puts the default back when the registry runs it.
std::atomic<int64_t> timeoutMs{CrossPromoHttp::DefaultTimeout.count()};
const bool registered =
    gm::StaticRegistry::Register([] { timeoutMs = CrossPromoHttp::DefaultTimeout.count(); });
}  // namespace

std::chrono::milliseconds CrossPromoHttp::Timeout() {
  (void)registered;
  return std::chrono::milliseconds(timeoutMs.load());
}

void CrossPromoHttp::SetTimeout(std::chrono::milliseconds timeout) {
  // Zero or a negative value selects the default: -1 gives 5000 ms, while 200 stays 200.
  timeoutMs = timeout.count() > 0 ? timeout.count() : DefaultTimeout.count();
}

gm::HttpRequest CrossPromoHttp::Get(std::string url, bool followRedirects) {
  gm::HttpRequest r;
  r.method = gm::HttpMethod::Get;
  r.url = std::move(url);
  r.followRedirects = followRedirects;
  r.maxRedirects = 5;
  return r;
}

gm::HttpRequest CrossPromoHttp::PostJson(std::string url, std::string body) {
  gm::HttpRequest r;
  r.method = gm::HttpMethod::Post;
  r.url = std::move(url);
  r.body = std::move(body);
  r.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  r.followRedirects = false;
  return r;
}

void CrossPromoHttp::Send(gm::HttpRequest request, std::function<void(const gm::HttpResponse&)> done) {
  const auto limit = Timeout();
  request.connectTimeout = limit;
  request.stallTimeout = limit;
  request.totalTimeout = limit;
  // 4 << 20 is 4194304 bytes, or 4 MiB.
  request.maxBodyInMemory = size_t{4} << 20;
  gm::HttpClient::Shared().Start(std::move(request), [done = std::move(done)](gm::HttpResponse& response) {
    // The callback only lends the response, and the posted task runs later, so the content is
    // moved into shared storage that the task owns.
    auto answer = std::make_shared<gm::HttpResponse>(std::move(response));
    gm::MainThreadQueue::Engine().Post([done, answer] { done(*answer); });
  });
}

std::string CrossPromoHttp::Describe(const gm::HttpResponse& response) {
  if (response.error != gm::HttpError::None)
    return "no answer (" +
           (response.errorMessage.empty() ? std::string("transfer failed") : response.errorMessage) + ")";
  std::string text = std::to_string(response.status);
  if (!response.reason.empty()) text += " " + response.reason;
  return text;
}

}  // namespace Halvix::CrossPromo
