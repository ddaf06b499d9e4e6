#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/halvix/crosspromo/IWaterfallsSource.h"
#include "kit/halvix/crosspromo/QuollConfigNode.h"
#include "kit/halvix/crosspromo/QuollEnvironment.h"
#include "kit/halvix/crosspromo/QuollProtocol.h"

namespace gm {
struct HttpResponse;
}

namespace Halvix::CrossPromo {

// Asks the Quoll ad server once per run which of the maker's games each unit promotes, and hands the answer's
// queues to the unit controllers. Nothing is sent while the advertising-identifier consent is unknown; a
// denial sends the all-zero identifier. Server errors are retried (3 attempts, 3 s apart); a bad request,
// "no content" and transport errors are not. Main thread.
class QuollWaterfallSource : public IWaterfallsSource,
                             public std::enable_shared_from_this<QuollWaterfallSource> {
 public:
  static constexpr int MaxAttempts = 3;
  static constexpr double RetryWaitSeconds = 3.0;

  QuollWaterfallSource() = default;
  ~QuollWaterfallSource() override;

  // Before Initialize: what the source reads of the kit (default: the started kit's services).
  void SetEnvironmentForTests(QuollEnvironment environment) { environment_ = std::move(environment); }
  void SetConfigForTests(std::shared_ptr<QuollConfigNode> config) { testConfig_ = std::move(config); }

  void Initialize(ControllerLookup getAdController) override;
  // Forgets the lookup and the configuration and stops listening for consent changes; a query already
  // running ends without setting any queue.
  void Deinitialize() override;

  // The queue request's URL: the settings file's "servers.quoll", else the configured service URL, with
  // the path replaced; nothing when neither is an http(s) URL.
  std::optional<std::string> QueueUrl() const;
  const std::string& Idfa() const { return idfa_; }

 private:
  void ActOnConsent(Privacy::ConsentStatus status);
  void OnConsentStatusChanged(Privacy::ConsentType type, Privacy::ConsentStatus status);
  void Unsubscribe();
  void FetchIdentifierAndQuery();
  void Query();
  void SendAttempt(int attempt);
  void OnAnswer(int attempt, const gm::HttpResponse& response);
  void ProcessAnswer(const std::string& body);
  std::vector<std::pair<AdUnit, bool>> UnitFlags() const;

  ControllerLookup lookup_;
  std::shared_ptr<QuollConfigNode> config_;
  std::shared_ptr<QuollConfigNode> testConfig_;
  std::optional<QuollEnvironment> environment_;
  std::weak_ptr<Privacy::IConsentService> subscribedTo_;
  uint64_t subscription_ = 0;
  std::string idfa_ = QuollProtocol::DefaultIdfa;
  std::string idfv_;
  std::string appId_;
  std::string url_, body_;  // of the running query, reused for every attempt
  bool querying_ = false;
};

}  // namespace Halvix::CrossPromo
