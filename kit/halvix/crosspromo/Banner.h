#pragma once
#include "kit/halvix/crosspromo/WebViewAd.h"

namespace Halvix::CrossPromo {

class Banner : public WebViewAd {
 public:
  static constexpr AdUnit Unit = AdUnit::Banner;
  Banner(const AdData& element, const std::string& placement, std::weak_ptr<AdServices> services)
      : WebViewAd(Unit, element, placement, std::move(services)) {}

  // Logs, asks the plugin to hide the page and raises Hidden.
  void Hide() override;
  // Marks destroyed and unloads the page.
  void Destroy() override;

 protected:
  const char* KindName() const override { return "banner"; }
  const char* PluginClass() const override;
  const char* ShowMethod() const override { return "ShowBanner"; }
  std::shared_ptr<gm::android::JavaProxy> Listener() const override;
};

}  // namespace Halvix::CrossPromo
