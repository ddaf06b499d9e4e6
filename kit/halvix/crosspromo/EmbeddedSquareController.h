#pragma once
#include "kit/halvix/crosspromo/AdUnitControllerBase.h"
#include "kit/halvix/crosspromo/EmbeddedSquare.h"

namespace Halvix::CrossPromo {

// The video square unit: a square is made from an element whose content asset (the clip) is on the device.
class EmbeddedSquareController : public AdUnitControllerBase {
 public:
  EmbeddedSquareController() : AdUnitControllerBase(AdUnit::EmbeddedSquare) {}
  std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
};

}  // namespace Halvix::CrossPromo
