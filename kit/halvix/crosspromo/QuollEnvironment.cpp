/*
 * Gathers what Quoll requests need from the kit's services and resolves the advertising
 * identifier. FetchIdentifier reports through done: a default identifier when none can be had, or
 * nothing when the request threw.
 */
#include "kit/halvix/crosspromo/QuollEnvironment.h"

#include <exception>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/IApplicationMetadataService.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/SystemLocaleProvider.h"
#include "kit/halvix/crosspromo/QuollProtocol.h"

namespace Halvix::CrossPromo {

QuollEnvironment QuollEnvironment::FromCore() {
  QuollEnvironment env;
  env.consent = Core::GetService<Privacy::IConsentService>();
  env.advertisingId = Core::GetService<AdvertisingId::IAdvertisingIdService>();
  // Without a metadata service appId stays empty.
  if (auto metadata = Core::GetService<Metadata::IApplicationMetadataService>())
    env.appId = metadata->StoreApplicationIdentifier();
  env.region = SystemLocaleProvider::Region().TwoLetterISORegionName;
  env.language = SystemLocaleProvider::Culture().TwoLetterISOLanguageName();
  return env;
}

void QuollEnvironment::FetchIdentifier(std::function<void(std::optional<std::string>)> done) const {
  if (!advertisingId) {
    Log::Warning(
        "[quoll] Advertisements service is not available in the project, and the advertising identifier "
        "can't be fetched");
    // Here done runs before FetchIdentifier returns, so callers must be ready for an immediate
    // answer.
    done(std::string(QuollProtocol::DefaultIdfa));
    return;
  }
  gm::Task<AdvertisingId::AdvertisingIdInfo> answer;
  // The call itself may throw before there is a task to wait on, so it is guarded apart from the
  // task's result below.
  try {
    answer = advertisingId->GetAdvertisingIdInfoAsync();
  } catch (const std::exception& e) {
    Log::Error(std::string("[quoll] Error fetching Advertising Identifier. ") + e.what());
    done(std::nullopt);
    return;
  }
  // done is captured by copy because the task can finish after this function has returned.
  answer.Then([done](const gm::Task<AdvertisingId::AdvertisingIdInfo>& t) {
    AdvertisingId::AdvertisingIdInfo info;
    try {
      // Result rethrows a failure of the task, which is reported as nothing rather than as the
      // default identifier.
      info = t.Result();
    } catch (const std::exception& e) {
      Log::Error(std::string("[quoll] Error fetching Advertising Identifier. ") + e.what());
      done(std::nullopt);
      return;
    }
    // All three conditions must hold. A supported platform that gives an empty id and no error
    // falls through to the default without a log line.
    if (info.IsSupported && info.ErrorMessage.empty() && !info.Id.empty()) {
      done(info.Id);
      return;
    }
    if (info.IsSupported && !info.ErrorMessage.empty())
      Log::Error("[quoll] There was an error fetching advertising identifier " + info.ErrorMessage);
    else if (!info.IsSupported)
      Log::Info("[quoll] This platform does not support advertising identifier.");
    done(std::string(QuollProtocol::DefaultIdfa));
  });
}

}  // namespace Halvix::CrossPromo
