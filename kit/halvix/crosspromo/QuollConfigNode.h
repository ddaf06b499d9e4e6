#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "kit/halvix/core/ConfigNode.h"

namespace Halvix::CrossPromo {

// Key "CrossPromo/Quoll": the Quoll ad server and the units asked for. The packaged configuration holds the
// same addresses as these defaults; the settings file's "servers.quoll" takes the place of serviceUrl.
class QuollConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "CrossPromo/Quoll";
  // The maker's development Quoll server, over HTTPS; requests put their own path on it.
  static constexpr const char* DefaultServiceUrl = "https://quoll-dev.tarnwick.example/";
  static constexpr const char* FormerDefaultServiceUrl = "http://quoll-dev.tarnwick.example/";
  static constexpr const char* DefaultBannerHtmlContainer =
      "https://content.tarnwick.example/crosspromo/banner_container.html";

  std::string serviceUrl = DefaultServiceUrl;
  std::string bannerHtmlContainer = DefaultBannerHtmlContainer;
  bool queryForBanners = true;
  bool queryForEmbeddedSquare = true;
  bool queryForInterstitials = true;
  bool queryForRewarded = true;
  std::string appStoreId;  // obsolete, not read
  // Only inside the authoring editor, which this platform has not.
  bool useDifferentAppIdInEditor = false;
  std::string applicationIdentifier;
  std::string editorIdfa = "00000000-0000-0000-0000-000000000001";

  std::string Key() const override { return NodeKey; }
  // Moves the former plain-HTTP default to the current HTTPS one; true when the node changed.
  bool UpgradeVersion();

  // The address of a Quoll request: "servers.quoll" of the settings file, else config's serviceUrl (none
  // without config), with its path replaced by path. Nothing when that address is not one the settings
  // would take (https, or http only to a loopback host; no credentials), so the advertising identifier
  // never travels in clear; why then says what is wrong.
  static std::optional<std::string> RequestUrl(const QuollConfigNode* config, std::string_view path,
                                               std::string* why = nullptr);
  // The page a banner's creative is shown in: "cross_promotion.banner_html_container" of the settings file
  // (checked as a server address when the file was read), else config's bannerHtmlContainer.
  static std::string BannerHtmlContainer(const QuollConfigNode& config);

 protected:
  // A configuration still naming the former default is upgraded as it is read.
  void OnLoaded() override { UpgradeVersion(); }
};

}  // namespace Halvix::CrossPromo
