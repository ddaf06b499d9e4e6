/*
 * Works out which Quoll addresses to use, with the settings file taking precedence over the
 * configuration node.
 */
#include "kit/halvix/crosspromo/QuollConfigNode.h"

#include "platform/net/HttpUrl.h"
#include "platform/settings/Settings.h"

namespace Halvix::CrossPromo {

bool QuollConfigNode::UpgradeVersion() {
  // Only an exact match with the former default is replaced, so a custom address stays as
  // configured.
  if (serviceUrl != FormerDefaultServiceUrl) return false;
  serviceUrl = DefaultServiceUrl;
  return true;
}

std::optional<std::string> QuollConfigNode::RequestUrl(const QuollConfigNode* config, std::string_view path,
                                                       std::string* why) {
  std::string base;
  if (auto server = gm::Settings::ServerUrl("quoll"))
    base = *server;  // checked when the settings file was read
  else if (config)
    base = config->serviceUrl;
  // The check covers both sources, and a rejected base never reaches WithPath. On success why is
  // left untouched.
  auto problem = gm::Settings::CheckServerUrl(base);
  auto url = problem ? std::nullopt : gm::HttpUrl::WithPath(base, path);
  if (!url && why) *why = problem ? *problem : "it does not parse";
  return url;
}

std::string QuollConfigNode::BannerHtmlContainer(const QuollConfigNode& config) {
  return gm::Settings::Text("cross_promotion.banner_html_container", config.bannerHtmlContainer);
}

}  // namespace Halvix::CrossPromo
