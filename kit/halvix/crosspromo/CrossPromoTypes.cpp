/*
 * Describes the cross-promotion classes to the TypeRegistry, so that they can be found by name or
 * by base type at run time. Configuration types come with their fields; the interfaces are
 * registered by name only. CrossPromoService calls Register in its constructor, before
 * OnInitialize looks up the source and the targets.
 */
#include "kit/halvix/crosspromo/CrossPromoTypes.h"

#include <mutex>

#include "kit/halvix/core/CoreTypes.h"
#include "kit/halvix/core/IService.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/crosspromo/CrossPromoService.h"

namespace Halvix::CrossPromo {

namespace {
// Covers unit configurations that have just these two fields. The member pointers are checked by
// the compiler but the strings are not, so renaming a member leaves its registered name as it was.
template <class C>
void Unit(const char* name) {
  TypeBuilder<C>(name)
      .Field("defaultPlacementIdentifier", &C::defaultPlacementIdentifier)
      .Field("adsDownloadedInAdvance", &C::adsDownloadedInAdvance);
}
}  // namespace

void CrossPromoTypes::Register() {
  static std::once_flag once;
  // Concurrent callers wait until the first has finished, so nobody returns to a half-filled
  // registry.
  std::call_once(once, [] {
    // Core types come first, as entries below name ConfigNode, IService and CoreService as bases.
    CoreTypes::Register();
    Unit<BannerAdUnitConfiguration>("Halvix.CrossPromo.BannerAdUnitConfiguration");
    Unit<InterstitialConfiguration>("Halvix.CrossPromo.InterstitialConfiguration");
    Unit<RewardedConfiguration>("Halvix.CrossPromo.RewardedConfiguration");
    // Written out instead of using Unit because it has a third field, behaviourOnClick.
    TypeBuilder<EmbeddedSquareAdUnitConfiguration>("Halvix.CrossPromo.EmbeddedSquareAdUnitConfiguration")
        .Field("defaultPlacementIdentifier", &EmbeddedSquareAdUnitConfiguration::defaultPlacementIdentifier)
        .Field("adsDownloadedInAdvance", &EmbeddedSquareAdUnitConfiguration::adsDownloadedInAdvance)
        .Field("behaviourOnClick", &EmbeddedSquareAdUnitConfiguration::behaviourOnClick);
    TypeBuilder<CrossPromoConfigNode>("Halvix.CrossPromo.CrossPromoConfigNode")
        .Implements<ConfigNode>()
        .Field("waterfallsSource", &CrossPromoConfigNode::waterfallsSource)
        .Field("embeddedSquareConfiguration", &CrossPromoConfigNode::embeddedSquareConfiguration)
        .Field("bannerConfiguration", &CrossPromoConfigNode::bannerConfiguration)
        .Field("interstitialConfiguration", &CrossPromoConfigNode::interstitialConfiguration)
        .Field("rewardedConfiguration", &CrossPromoConfigNode::rewardedConfiguration)
        .Field("iosSchemaTranslationUrl", &CrossPromoConfigNode::iosSchemaTranslationUrl)
        .Field("maximumConcurrentDownloads", &CrossPromoConfigNode::maximumConcurrentDownloads);
    TypeBuilder<IWaterfallsSource>("Halvix.CrossPromo.IWaterfallsSource");
    TypeBuilder<IImpressionTarget>("Halvix.CrossPromo.IImpressionTarget");
    TypeBuilder<IClickTarget>("Halvix.CrossPromo.IClickTarget");
    TypeBuilder<CrossPromoService>("Halvix.CrossPromo.CrossPromoService").Implements<IService, CoreService>();
  });
}

}  // namespace Halvix::CrossPromo
