#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/halvix/crosspromo/AdQueue.h"
#include "kit/halvix/crosspromo/AdServices.h"
#include "kit/halvix/crosspromo/AdUnit.h"
#include "kit/halvix/crosspromo/AdUnitConfiguration.h"
#include "kit/halvix/crosspromo/AssetsDownloadManager.h"
#include "kit/halvix/crosspromo/IAdFilter.h"
#include "kit/halvix/crosspromo/IAdUnitController.h"

namespace Halvix::CrossPromo {

// The queues of one ad unit: one per placement, rotated in waterfall order, skipping games the filter rejects
// (installed ones) and games whose media is not on the device yet, with the media prefetched through the
// download manager. The unit's ad classes derive from it and build their ads from GetNextReadyQueueElement.
class AdUnitControllerBase : public IAdUnitController {
 public:
  struct Context {
    IAdFilter* filter = nullptr;
    AssetsDownloadManager* downloads = nullptr;
    const AdUnitConfiguration* configuration = nullptr;
    std::weak_ptr<AdServices> services;  // what the unit's ads report to
  };

  explicit AdUnitControllerBase(AdUnit unit);

  AdUnit SupportedAdUnit() const { return unit_; }
  void SetContext(Context context);

  bool IsAvailable() const override;
  void Initialize() override {}
  void Deinitialize() override;
  std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
  void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;
  // Read-only: the check moves no cursor and records nothing.
  bool IsAdAvailableForPlacement(const std::string& placement) override;
  void AdvanceQueue(const std::string& placement) override;

  // The element to show next (moves the selection's state as serving it does); null when none is ready.
  std::shared_ptr<AdData> GetNextReadyQueueElement(const std::string& placement, bool requireHostContent,
                                                   bool requireAssetContent);
  std::shared_ptr<AdQueue> Queue(const std::string& placement) const;
  std::vector<std::string> Placements() const;

 protected:
  const Context& context() const { return context_; }
  void StartDownloadingAssets(AdQueue& queue, int count);
  // One step: the downloads of the earliest element that needs one it has not asked for yet.
  void QueueNextAdForDownload(AdQueue& queue);
  std::shared_ptr<AdData> Select(AdQueue& queue, bool requireHost, bool requireContent, bool commit);
  bool CanShow(const AdData& element) const;

 private:
  AdUnit unit_;
  Context context_;
  mutable std::mutex mutex_;  // the map of queues (a waterfall may arrive while the game asks)
  std::map<std::string, std::shared_ptr<AdQueue>> queues_;
  bool available_ = false;
};

}  // namespace Halvix::CrossPromo
