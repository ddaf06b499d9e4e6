/*
 * Holds the tunable settings of cross-promotion: which waterfall source to create, one
 * configuration per ad unit and the download limit. CrossPromoTypes.cpp registers the fields by
 * name, and CrossPromoService reads them from initialisation until it shuts down.
 */
#pragma once
#include <cstdint>
#include <string>

#include "kit/halvix/core/ConfigNode.h"
#include "kit/halvix/crosspromo/BannerAdUnitConfiguration.h"
#include "kit/halvix/crosspromo/EmbeddedSquareAdUnitConfiguration.h"
#include "kit/halvix/crosspromo/InterstitialConfiguration.h"
#include "kit/halvix/crosspromo/RewardedConfiguration.h"

namespace Halvix::CrossPromo {

// Key "CrossPromo".
class CrossPromoConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "CrossPromo";

  std::string waterfallsSource;  // class name of the waterfall source
  EmbeddedSquareAdUnitConfiguration embeddedSquareConfiguration;
  BannerAdUnitConfiguration bannerConfiguration;
  InterstitialConfiguration interstitialConfiguration;
  RewardedConfiguration rewardedConfiguration;
  std::string iosSchemaTranslationUrl;  // not used on this platform
  // Handed to the download manager at each initialisation, before the waterfall source is checked.
  int32_t maximumConcurrentDownloads = 3;

  std::string Key() const override { return NodeKey; }
};

}  // namespace Halvix::CrossPromo
