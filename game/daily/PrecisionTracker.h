#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// A car sold with its overall precision within targetScore +- errorTreshold (inclusive) counts one.
class PrecisionTracker : public BaseEventTracker {
 public:
  float targetScore = 0.8f;
  float errorTreshold = 0.05f;
  float minScore() const { return _minScore; }
  float maxScore() const { return _maxScore; }
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Sold();

  float _minScore = 0, _maxScore = 0;
  ScaledTreshold _errorTresholdScale;
};

}  // namespace Gearmend
