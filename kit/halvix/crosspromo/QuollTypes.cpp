/*
 * Publishes the Quoll configuration node, the waterfall source and the impression and click
 * targets to the kit's type system, each under a full string name and with the interface it
 * implements. All of it runs behind one flag per process, after the cross-promotion types, so a
 * single call covers both sets.
 */
#include "kit/halvix/crosspromo/QuollTypes.h"

#include <mutex>

#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/crosspromo/CrossPromoTypes.h"
#include "kit/halvix/crosspromo/DefaultClickTarget.h"
#include "kit/halvix/crosspromo/DefaultImpressionTarget.h"
#include "kit/halvix/crosspromo/QuollConfigNode.h"
#include "kit/halvix/crosspromo/QuollImpressionTarget.h"
#include "kit/halvix/crosspromo/QuollWaterfallSource.h"
#include "kit/halvix/crosspromo/RedirectAndOpenStoreClickTarget.h"

namespace Halvix::CrossPromo {

void QuollTypes::Register() {
  static std::once_flag once;
  // Concurrent callers wait here until the first has finished, so each returns with the types
  // registered. If the block throws, the flag stays unset and the next call runs it again.
  std::call_once(once, [] {
    CrossPromoTypes::Register();
    using N = QuollConfigNode;
    // The field names are strings separate from the member pointers: renaming a C++ member alone
    // leaves the registered name as it was.
    TypeBuilder<N>("Halvix.CrossPromo.QuollConfigNode")
        .Implements<ConfigNode>()
        .Field("serviceUrl", &N::serviceUrl)
        .Field("bannerHtmlContainer", &N::bannerHtmlContainer)
        .Field("queryForBanners", &N::queryForBanners)
        .Field("queryForEmbeddedSquare", &N::queryForEmbeddedSquare)
        .Field("queryForInterstitials", &N::queryForInterstitials)
        .Field("queryForRewarded", &N::queryForRewarded)
        .Field("appStoreId", &N::appStoreId)
        .Field("useDifferentAppIdInEditor", &N::useDifferentAppIdInEditor)
        .Field("applicationIdentifier", &N::applicationIdentifier)
        .Field("editorIdfa", &N::editorIdfa);
    TypeBuilder<QuollWaterfallSource>("Halvix.CrossPromo.QuollWaterfallSource")
        .Implements<IWaterfallsSource>();
    TypeBuilder<DefaultImpressionTarget>("Halvix.CrossPromo.DefaultImpressionTarget")
        .Implements<IImpressionTarget>();
    TypeBuilder<QuollImpressionTarget>("Halvix.CrossPromo.QuollImpressionTarget")
        .Implements<IImpressionTarget>();
    TypeBuilder<RedirectAndOpenStoreClickTarget>("Halvix.CrossPromo.RedirectAndOpenStoreClickTarget")
        .Implements<IClickTarget>();
    TypeBuilder<DefaultClickTarget>("Halvix.CrossPromo.DefaultClickTarget").Implements<IClickTarget>();
  });
}

}  // namespace Halvix::CrossPromo
