/*
 * Lets a test play both ad sources without an SDK. When a test hands the provider's shown list to
 * its ads as their log, both sources write into one list, and a single comparison checks who
 * served each turn and in what order.
 */
#pragma once
// A provider and cross-promotion ads the mechanism tests drive by hand.
#include <memory>
#include <string>
#include <vector>

#include "kit/plinth/IAd.h"
#include "kit/plinth/IAdsProvider.h"

namespace Tarnwick::test {

// The one ready flag answers for interstitials and videos at every placement. A show is logged
// whatever the flag says, and it raises no event.
class FakeProvider : public IAdsProvider {
 public:
  void Initialize(bool) override {}
  void SetConsent(bool) override {}
  void StartCachingInterstitial() override { ++cachingRequests; }
  bool IsInterstitialReady(const std::string&) override { return ready; }
  void ShowAdWithLocation(const std::string& placement) override { shown.push_back("provider " + placement); }
  bool IsVideoAvailable(const std::string&) override { return ready; }
  bool IsVideoShowed() override { return false; }
  void ShowVideo(const std::string& placement) override { shown.push_back("provider " + placement); }
  void ShowBanner() override { bannerShown = true; }
  void HideBanner() override { bannerShown = false; }
  bool ready = true;
  bool bannerShown = false;
  int cachingRequests = 0;
  std::vector<std::string> shown;
};

class FakeAd : public IAd {
 public:
  explicit FakeAd(std::vector<std::string>& log, bool failShow = false) : log_(log), failShow_(failShow) {}
  // The entry is logged before the event is raised, so a handler already finds it in the list.
  // Hidden is left for the test to raise.
  void Show() override {
    log_.push_back("cross-promotion");
    if (failShow_)
      ShowFailed.Raise();
    else
      Shown.Raise();
  }
  void Hide() override {}
  void Destroy() override { ++destroyed; }
  bool GrantReward() const override { return grant; }
  bool grant = true;
  int destroyed = 0;

 private:
  // Held by reference, so the list must outlive the ad.
  std::vector<std::string>& log_;
  bool failShow_;
};

}  // namespace Tarnwick::test
