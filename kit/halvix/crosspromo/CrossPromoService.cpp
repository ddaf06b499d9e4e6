/*
 * Runs the cross-promotion service from configuration to reporting. OnInitialize creates the
 * waterfall source and the targets by type, gives each controller its context, and starts the
 * source last, when the controllers can take ads. Ads leave through GetAd and report back through
 * the callbacks in services_. Each report then walks a priority-ordered target list until one
 * target handles it. OnDeinitialize takes this down with the source first.
 */
#include "kit/halvix/crosspromo/CrossPromoService.h"

#include <algorithm>
#include <exception>

#include "kit/halvix/assets/IAssetsService.h"
#include "kit/halvix/core/ArgumentOutOfRangeException.h"
#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/Exceptions.h"
#include "kit/halvix/core/IApplicationMetadataService.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/TypeRegistry.h"
#include "kit/halvix/crosspromo/BannerController.h"
#include "kit/halvix/crosspromo/CrossPromoTypes.h"
#include "kit/halvix/crosspromo/EmbeddedSquare.h"
#include "kit/halvix/crosspromo/EmbeddedSquareController.h"
#include "kit/halvix/crosspromo/InterstitialController.h"
#include "kit/halvix/crosspromo/RewardedController.h"
#include "kit/halvix/crosspromo/WebViewAd.h"
#include "kit/halvix/privacy/IAdvertisingIdService.h"
#include "kit/halvix/privacy/IConsentService.h"

namespace Halvix::CrossPromo {

namespace {

// Creates one instance of each concrete registered type derived from T and drops those that cannot
// be created. Initialize runs before the sort, so a target may settle its Priority there.
// Priorities 0, -1000 and 5 end up as 5, 0, -1000; equal ones keep the registry's order.
template <class T>
std::vector<std::shared_ptr<T>> CreateAll() {
  std::vector<std::shared_ptr<T>> out;
  for (const TypeInfo* type : TypeRegistry::InheritingTypes(typeid(T))) {
    if (type->IsAbstract()) continue;
    if (auto instance = type->CreateAs<T>()) out.push_back(std::move(instance));
  }
  for (auto& t : out) t->Initialize();
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
  return out;
}

// Finds the promoted app for the served list; an ad that is neither a web view ad nor an embedded
// square gives an empty string.
std::string PromotedApp(const IAd& ad) {
  if (auto* page = dynamic_cast<const WebViewAd*>(&ad)) return page->currentlyDisplayedAdInfo().promotedAppId;
  if (auto* square = dynamic_cast<const EmbeddedSquare*>(&ad))
    return square->currentlyDisplayedAdInfo().promotedAppId;
  return {};
}

void Execute(IImpressionTarget& t, AdUnit unit, const DisplayedAdInfo& info, std::function<void(bool)> done) {
  t.ExecuteImpression(unit, info, std::move(done));
}
void Execute(IClickTarget& t, AdUnit unit, const DisplayedAdInfo& info, std::function<void(bool)> done) {
  t.ExecuteClick(unit, info, std::move(done));
}

}  // namespace

CrossPromoService::CrossPromoService()
    : adFilter_(std::make_unique<LocalAdFilter>()), downloads_(std::make_unique<AssetsDownloadManager>()) {
  CrossPromoTypes::Register();
  // The slot must equal the numeric value of the AdUnit, because GetController and OnInitialize
  // convert between the two by a plain cast.
  controllers_[0] = std::make_unique<EmbeddedSquareController>();
  controllers_[1] = std::make_unique<BannerController>();
  controllers_[2] = std::make_unique<InterstitialController>();
  controllers_[3] = std::make_unique<RewardedController>();
  services_ = std::make_shared<AdServices>();
  // These callbacks capture this. Ads must lock their weak reference before each use, which fails
  // once the service has released the struct.
  services_->executeImpression = [this](AdUnit unit, const DisplayedAdInfo& info) {
    ExecuteImpression(unit, info);
  };
  services_->executeClick = [this](AdUnit unit, const DisplayedAdInfo& info, std::function<void()> done) {
    ExecuteClickAsync(unit, info, std::move(done));
  };
  services_->getAd = [this](AdUnit unit, const std::string& placement) { return GetAd(unit, placement); };
  // Read at click time, so it follows the current configuration; without one, the next video is
  // shown.
  services_->squareBehaviourOnClick = [this] {
    return configNode_ ? configNode_->embeddedSquareConfiguration.behaviourOnClick
                       : EmbeddedSquareBehaviourOnClick::ShowNextVideo;
  };
}

CrossPromoService::~CrossPromoService() = default;

std::vector<std::type_index> CrossPromoService::StartAfter() const {
  return {typeid(Privacy::IConsentService), typeid(AdvertisingId::IAdvertisingIdService),
          typeid(Assets::IAssetsService), typeid(Metadata::IApplicationMetadataService)};
}

// An enum can carry any integer, so -1 or 4 is caught here before it could index the four
// controllers.
bool CrossPromoService::ValidUnit(AdUnit adUnit) {
  return static_cast<int32_t>(adUnit) >= 0 && static_cast<int32_t>(adUnit) <= 3;
}

const AdUnitConfiguration* CrossPromoService::GetAdUnitConfiguration(AdUnit adUnit) const {
  if (!ValidUnit(adUnit)) {
    Exceptions::Throw(ArgumentOutOfRangeException("adUnit", "Unknown ad unit."));
    // Reached when the error policy does not throw; callers therefore check for null.
    return nullptr;
  }
  // Stands in before initialisation and after shutdown. It is static because the function returns
  // a pointer into it.
  static const CrossPromoConfigNode defaults;
  const CrossPromoConfigNode& c = configNode_ ? *configNode_ : defaults;
  switch (adUnit) {
    case AdUnit::EmbeddedSquare:
      return &c.embeddedSquareConfiguration;
    case AdUnit::Banner:
      return &c.bannerConfiguration;
    case AdUnit::Interstitial:
      return &c.interstitialConfiguration;
    case AdUnit::Rewarded:
      return &c.rewardedConfiguration;
  }
  return nullptr;
}

AdUnitControllerBase* CrossPromoService::GetController(AdUnit adUnit) {
  if (!ValidUnit(adUnit)) {
    Exceptions::Throw(ArgumentOutOfRangeException("adUnit", "Unknown ad unit."));
    return nullptr;
  }
  return controllers_[static_cast<size_t>(adUnit)].get();
}

bool CrossPromoService::OnInitialize() {
  // Keeps a node set beforehand by a test. OnDeinitialize drops the node, so a later start loads
  // it again.
  if (!configNode_) configNode_ = Config::GetConfigNode<CrossPromoConfigNode>();
  downloads_->SetMaximumActiveDownloads(configNode_->maximumConcurrentDownloads);
  if (configNode_->waterfallsSource.empty()) {
    Log::Error("Could not initialize Cross-Promotion service. The waterfall source is not set!");
    return true;
  }
  const TypeInfo* type = TypeRegistry::Find(configNode_->waterfallsSource);
  source_ = type ? type->CreateAs<IWaterfallsSource>() : nullptr;
  if (!source_) {
    Log::Error(
        "Could not initialize Cross-Promotion service. The waterfall source instance type is not assignable "
        "to "
        "IWaterfallsSource!");
    return true;
  }
  // Set before anything below is created, so OnDeinitialize does the full teardown from here on.
  // The early returns above leave it false, and the teardown then skips targets and controllers
  // that were never initialised.
  started_ = true;
  impressionTargets_ = CreateAll<IImpressionTarget>();
  clickTargets_ = CreateAll<IClickTarget>();
  adFilter_->Initialize();
  for (size_t i = 0; i < controllers_.size(); ++i) {
    // The context carries a raw pointer into configNode_, so the node has to outlive the
    // controllers' work; OnDeinitialize resets it only after they are deinitialised.
    controllers_[i]->SetContext(
        {adFilter_.get(), downloads_.get(), GetAdUnitConfiguration(static_cast<AdUnit>(i)), services_});
    controllers_[i]->Initialize();
  }
  // The source asks for controllers through this callback, so they must already have their context
  // and be initialised.
  source_->Initialize([this](AdUnit unit) -> IAdUnitController* { return GetController(unit); });
  return true;
}

void CrossPromoService::OnDeinitialize() {
  // The source goes first, since it can still reach the controllers that are shut down below.
  if (source_) source_->Deinitialize();
  source_.reset();
  if (started_) {
    for (auto& t : impressionTargets_) t->Deinitialize();
    impressionTargets_.clear();
    for (auto& t : clickTargets_) t->Deinitialize();
    clickTargets_.clear();
    for (auto& c : controllers_) c->Deinitialize();
    adFilter_->Deinitialize();
    downloads_->StopAllDownloads();
  }
  // Replacing the flag expires the weak copies held by pending callbacks, and the new flag serves
  // the next start.
  alive_ = std::make_shared<bool>(true);  // reporting loops still running stop here
  configNode_.reset();
  started_ = false;
}

// Uses the unit's default placement; an empty default makes the overload below answer false.
bool CrossPromoService::IsAdAvailable(AdUnit adUnit) {
  auto* config = GetAdUnitConfiguration(adUnit);
  return config && IsAdAvailable(adUnit, config->defaultPlacementIdentifier);
}

bool CrossPromoService::IsAdAvailable(AdUnit adUnit, const std::string& placement) {
  if (placement.empty()) return false;
  auto* controller = GetController(adUnit);
  return controller && controller->IsAdAvailableForPlacement(placement);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit) {
  auto* config = GetAdUnitConfiguration(adUnit);
  return config ? GetAd(adUnit, config->defaultPlacementIdentifier) : nullptr;
}

// The typed and default-placement forms and the squares' getAd callback all end here, so a clip
// that a square takes over is listed as served too.
std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit, const std::string& placement) {
  auto* controller = GetController(adUnit);
  auto ad = controller ? controller->GetAdForPlacement(placement) : nullptr;
  if (ad) served_.push_back({"served", adUnit, PromotedApp(*ad)});
  return ad;
}

bool CrossPromoService::CanShowAd(const AdFilterArgs& args) {
  return adFilter_ && adFilter_->CanShowAd(args);
}

// Offers one report to the targets in turn, each answering through next, possibly much later. With
// targets A, B and C, a false from A leads to index 1 and a true from B ends the walk with done.
// If C declines as well, index 3 equals the size, so a warning is logged and done still runs.
// adInfo is taken by value because a square replaces its own info while a report may be pending.
// kind is kept as a bare pointer, so it must be a string literal.
template <class T>
void CrossPromoService::RunTargets(std::shared_ptr<std::vector<std::shared_ptr<T>>> targets, size_t index,
                                   AdUnit adUnit, DisplayedAdInfo adInfo, const char* kind,
                                   std::function<void()> done) {
  const std::string what(kind);
  if (index >= targets->size()) {
    Log::Warning(what == "impression" ? "[cp] Could not find suitable target for impression!"
                                      : "[cp] Could not find suitable target for invoking click!");
    if (done) done();
    return;
  }
  // Held weakly, so that an answer arriving after shutdown or destruction returns before it
  // touches this; done is not run in that case.
  std::weak_ptr<bool> alive = alive_;
  auto next = [this, alive, targets, index, adUnit, adInfo, kind, done](bool handled) {
    if (!alive.lock()) return;
    if (handled) {
      if (done) done();
      return;
    }
    RunTargets(targets, index + 1, adUnit, adInfo, kind, done);
  };
  try {
    Execute(*(*targets)[index], adUnit, adInfo, next);
  } catch (const std::exception& e) {
    Log::WarningFormat(what == "impression" ? "[cp] Error when processing impression.\n{0}"
                                            : "[cp] Error when processing click.\n{0}",
                       e.what());
    // A target that throws counts as one that declined, so the walk goes on with the next.
    RunTargets(targets, index + 1, adUnit, std::move(adInfo), kind, std::move(done));
  }
}

void CrossPromoService::ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& adInfo) {
  // Recorded before the targets run, so the report also holds impressions that no target handled.
  reported_.push_back({"impression", adUnit, adInfo.promotedAppId});
  try {
    // The queue moves on before any target answers, so a slow or failing tracker does not delay
    // the placement's next ad.
    if (auto* controller = GetController(adUnit)) controller->AdvanceQueue(adInfo.placementIdentifier);
    // The walk gets its own copy of the list, because OnDeinitialize clears the member while
    // answers may be outstanding.
    RunTargets(std::make_shared<std::vector<std::shared_ptr<IImpressionTarget>>>(impressionTargets_), 0,
               adUnit, adInfo, "impression", {});
  } catch (const std::exception& e) {
    Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", e.what());
  }
}

// Unlike an impression, a click leaves the queue alone. done runs once a target has handled the
// click or all have declined, which may be before this method returns.
void CrossPromoService::ExecuteClickAsync(AdUnit adUnit, const DisplayedAdInfo& adInfo,
                                          std::function<void()> done) {
  reported_.push_back({"click", adUnit, adInfo.promotedAppId});
  try {
    RunTargets(std::make_shared<std::vector<std::shared_ptr<IClickTarget>>>(clickTargets_), 0, adUnit, adInfo,
               "click", std::move(done));
  } catch (const std::exception& e) {
    Log::ErrorFormat("[cp] Unexpected error while processing click.\n {0}.", e.what());
  }
}

}  // namespace Halvix::CrossPromo
