/*
 * The unit-independent face of an ad controller: waterfall entries go in, and ads come out by
 * placement name.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kit/halvix/crosspromo/IAd.h"
#include "kit/halvix/crosspromo/WaterfallEntry.h"

namespace Halvix::CrossPromo {

class IAdUnitController {
 public:
  virtual ~IAdUnitController() = default;
  virtual bool IsAvailable() const = 0;
  virtual void Initialize() = 0;
  virtual void Deinitialize() = 0;
  // Can be null, as when the video square has no ready element, so check the result.
  virtual std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) = 0;
  virtual void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) = 0;
  virtual bool IsAdAvailableForPlacement(const std::string& placement) = 0;
  virtual void AdvanceQueue(const std::string& placement) = 0;
};

}  // namespace Halvix::CrossPromo
