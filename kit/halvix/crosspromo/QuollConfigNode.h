#pragma once
#include <string>

#include "kit/halvix/core/ConfigNode.h"

namespace Halvix::CrossPromo {

// Key "CrossPromo/Quoll": the Quoll ad server and the units asked for.
class QuollConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "CrossPromo/Quoll";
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

 protected:
  // A configuration still naming the former default is upgraded as it is read.
  void OnLoaded() override { UpgradeVersion(); }
};

}  // namespace Halvix::CrossPromo
