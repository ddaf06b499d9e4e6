#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/halvix/core/CoreService.h"
#include "kit/halvix/crosspromo/AdUnitControllerBase.h"
#include "kit/halvix/crosspromo/AssetsDownloadManager.h"
#include "kit/halvix/crosspromo/CrossPromoConfigNode.h"
#include "kit/halvix/crosspromo/IClickTarget.h"
#include "kit/halvix/crosspromo/IImpressionTarget.h"
#include "kit/halvix/crosspromo/IWaterfallsSource.h"
#include "kit/halvix/crosspromo/LocalAdFilter.h"

namespace Halvix::CrossPromo {

// The maker's other games as ads: a waterfall source (named by class in "CrossPromo/waterfallsSource")
// fills the four unit controllers' queues, whose media the download manager prefetches; impressions and
// clicks go through the registered targets, highest priority first. A configuration error leaves the service
// running without a source, so every query reports no ad. Main thread.
class CrossPromoService : public CoreService {
 public:
  CrossPromoService();
  ~CrossPromoService() override;

  // Before Initialize, tests may set the configuration.
  void SetConfigForTests(std::shared_ptr<CrossPromoConfigNode> config) { configNode_ = std::move(config); }

  bool IsAdAvailable(AdUnit adUnit);
  bool IsAdAvailable(AdUnit adUnit, const std::string& placement);
  std::shared_ptr<IAd> GetAd(AdUnit adUnit);
  std::shared_ptr<IAd> GetAd(AdUnit adUnit, const std::string& placement);
  // The typed forms, for the ad classes (Banner, EmbeddedSquare, Interstitial, Rewarded): another class does
  // not compile.
  template <class Ad>
  bool IsAdAvailable() {
    return IsAdAvailable(Ad::Unit);
  }
  template <class Ad>
  std::shared_ptr<Ad> GetAd() {
    return std::dynamic_pointer_cast<Ad>(GetAd(Ad::Unit));
  }
  template <class Ad>
  std::shared_ptr<Ad> GetAd(const std::string& placement) {
    return std::dynamic_pointer_cast<Ad>(GetAd(Ad::Unit, placement));
  }
  bool CanShowAd(const AdFilterArgs& args);
  void ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& adInfo);
  void ExecuteClickAsync(AdUnit adUnit, const DisplayedAdInfo& adInfo, std::function<void()> done = {});

  AssetsDownloadManager& DownloadManager() { return *downloads_; }
  // An unit outside 0..3 goes through the error policy (ArgumentOutOfRangeException for "adUnit") and gives
  // null.
  const AdUnitConfiguration* GetAdUnitConfiguration(AdUnit adUnit) const;
  AdUnitControllerBase* GetController(AdUnit adUnit);
  IWaterfallsSource* WaterfallsSource() const { return source_.get(); }
  bool HasStarted() const { return started_; }
  // Every impression and click handed to the targets in this run, in order (the app's report).
  struct ReportedEvent {
    std::string kind;  // "impression" or "click"
    AdUnit unit;
    std::string promotedAppId;
  };
  const std::vector<ReportedEvent>& ReportedEvents() const { return reported_; }
  // Every ad handed out by GetAd in this run, in order ("served"; the app's report).
  const std::vector<ReportedEvent>& ServedAds() const { return served_; }
  // The source reads the consents, the identifier and the store id; the queues download through assets.
  std::vector<std::type_index> StartAfter() const override;
  const std::vector<std::shared_ptr<IImpressionTarget>>& ImpressionTargets() const {
    return impressionTargets_;
  }

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  static bool ValidUnit(AdUnit adUnit);
  template <class T>
  void RunTargets(std::shared_ptr<std::vector<std::shared_ptr<T>>> targets, size_t index, AdUnit adUnit,
                  DisplayedAdInfo adInfo, const char* kind, std::function<void()> done);

  std::shared_ptr<CrossPromoConfigNode> configNode_;
  std::array<std::unique_ptr<AdUnitControllerBase>, 4> controllers_;
  std::unique_ptr<IAdFilter> adFilter_;
  std::shared_ptr<IWaterfallsSource> source_;
  std::vector<std::shared_ptr<IImpressionTarget>> impressionTargets_;
  std::vector<std::shared_ptr<IClickTarget>> clickTargets_;
  std::unique_ptr<AssetsDownloadManager> downloads_;
  std::shared_ptr<AdServices> services_;  // the ads hold it weakly
  bool started_ = false;
  std::vector<ReportedEvent> reported_;
  std::vector<ReportedEvent> served_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Halvix::CrossPromo
