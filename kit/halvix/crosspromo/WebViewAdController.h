#pragma once
#include <map>
#include <memory>
#include <string>

#include "kit/halvix/crosspromo/AdUnitControllerBase.h"

namespace Halvix::CrossPromo {

// The queues of a web-view unit and its live ads by identifier, so the plugin's events (by identifier) find
// their ad. An ad is made from an element with both a host page and a content asset.
template <class Ad>
class WebViewAdController : public AdUnitControllerBase {
 public:
  WebViewAdController() : AdUnitControllerBase(Ad::Unit) {}

  std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override {
    auto element = GetNextReadyQueueElement(placement, true, true);
    if (!element) return nullptr;
    auto ad = std::make_shared<Ad>(*element, placement, context().services);
    ads_[ad->identifier()] = ad;
    return ad;
  }
  void Deinitialize() override {
    ads_.clear();
    AdUnitControllerBase::Deinitialize();
  }

  std::shared_ptr<Ad> FindAd(const std::string& id) const {
    auto it = ads_.find(id);
    return it == ads_.end() ? nullptr : it->second;
  }
  void RemoveAd(const std::string& id) { ads_.erase(id); }
  size_t LiveAds() const { return ads_.size(); }

 private:
  std::map<std::string, std::shared_ptr<Ad>> ads_;
};

}  // namespace Halvix::CrossPromo
