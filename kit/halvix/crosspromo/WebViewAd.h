#pragma once
#include <memory>
#include <string>

#include "kit/halvix/crosspromo/AdData.h"
#include "kit/halvix/crosspromo/AdServices.h"
#include "kit/halvix/crosspromo/IAd.h"

namespace gm::android {
class JavaProxy;
}

namespace Halvix::CrossPromo {

// The shared part of the banner, interstitial and rewarded ads: an HTML host page shown by the native
// web-view plugin with the content asset, identified by a new GUID. The plugin's events come back through
// the unit controller (main thread). After Destroy every Show reports the disposed error.
class WebViewAd : public IAd, public std::enable_shared_from_this<WebViewAd> {
 public:
  WebViewAd(AdUnit unit, const AdData& element, const std::string& placement,
            std::weak_ptr<AdServices> services);

  const std::string& identifier() const { return identifier_; }
  const std::string& localHostAssetUrl() const { return localHostAssetUrl_; }
  const std::string& localContentAssetUrl() const { return localContentAssetUrl_; }
  const DisplayedAdInfo& currentlyDisplayedAdInfo() const { return info_; }
  bool isDestroyed() const { return isDestroyed_; }
  void MarkDestroyed() { isDestroyed_ = true; }
  // {"$asset_path_0$": the local content asset}, as the plugin takes it beside the host page.
  std::string DisplayContent() const;

  void Show() override;
  void Click() override;
  void Impress() override;
  void Destroy() override { isDestroyed_ = true; }
  // The plugin's "shown": an impression and Shown, or ShowFailed.
  void OnExecuted(bool success);

  static std::string NewGuid();
  // "true"/"false" in any case, around spaces; anything else is false.
  static bool ParseBool(const std::string& data);

 protected:
  // "banner", "interstitial", "rewarded".
  virtual const char* KindName() const = 0;
  virtual const char* PluginClass() const = 0;
  virtual const char* ShowMethod() const = 0;
  virtual std::shared_ptr<gm::android::JavaProxy> Listener() const = 0;

  AdUnit unit_;

 private:
  std::string identifier_, localHostAssetUrl_, localContentAssetUrl_;
  DisplayedAdInfo info_;
  std::weak_ptr<AdServices> services_;
  bool isDestroyed_ = false, impressionTracked_ = false;
};

}  // namespace Halvix::CrossPromo
