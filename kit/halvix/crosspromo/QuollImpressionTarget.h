#pragma once
#include <memory>
#include <optional>
#include <string>

#include "kit/halvix/crosspromo/IImpressionTarget.h"
#include "kit/halvix/crosspromo/QuollConfigNode.h"
#include "kit/halvix/crosspromo/QuollEnvironment.h"
#include "kit/halvix/crosspromo/QuollProtocol.h"

namespace Halvix::CrossPromo {

// Sends the Quoll "display" event for ads without an impression tracking URL, once, never retried. Declines
// while the analytics consent is denied or the advertising-identifier consent is unknown; the identifier
// goes only while that consent is granted (the all-zero one otherwise).
class QuollImpressionTarget : public IImpressionTarget,
                              public std::enable_shared_from_this<QuollImpressionTarget> {
 public:
  static constexpr const char* DefaultIdfa = QuollProtocol::DefaultIdfa;

  ~QuollImpressionTarget() override;
  void SetEnvironmentForTests(QuollEnvironment environment) { environment_ = std::move(environment); }
  void SetConfigForTests(std::shared_ptr<QuollConfigNode> config) { testConfig_ = std::move(config); }

  int32_t Priority() const override { return -10; }
  void Initialize() override;
  void Deinitialize() override;
  void ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& adInfo,
                         std::function<void(bool)> done) override;

  const std::string& Idfa() const { return idfa_; }

 private:
  void Fetch();
  void Unsubscribe();

  std::optional<QuollEnvironment> environment_;
  std::shared_ptr<QuollConfigNode> testConfig_;
  std::weak_ptr<Privacy::IConsentService> subscribedTo_;
  uint64_t subscription_ = 0;
  std::string idfa_ = DefaultIdfa;
  std::string idfv_;
  std::string appId_;
};

}  // namespace Halvix::CrossPromo
