#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

namespace Halvix::CrossPromo {

// Every cross-promotion request (Quoll, impression and click trackers) goes through here: a short time-out,
// so a stalled tracker cannot hold an impression or a click, and the answer handed over on the main thread.
class CrossPromoHttp {
 public:
  static constexpr std::chrono::milliseconds DefaultTimeout{5000};

  static gm::HttpRequest Get(std::string url, bool followRedirects);
  // A JSON body ("Content-Type: application/json; charset=utf-8", nothing else).
  static gm::HttpRequest PostJson(std::string url, std::string body);
  // done runs once on the main thread, also for failed transfers (response.error set).
  static void Send(gm::HttpRequest request, std::function<void(const gm::HttpResponse&)> done);
  // "no connection (...)", or the status with its reason, for log lines.
  static std::string Describe(const gm::HttpResponse& response);

  // The whole-transfer limit (connect included); tests shorten it.
  static std::chrono::milliseconds Timeout();
  static void SetTimeout(std::chrono::milliseconds timeout);
};

}  // namespace Halvix::CrossPromo
