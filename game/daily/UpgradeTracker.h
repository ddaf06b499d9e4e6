#pragma once
#include <string>

#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// An upgrade of the tracker's parameter counts one.
class UpgradeTracker : public BaseEventTracker {
 public:
  enum class Type { Polishing, Painting, Earnings };
  Type type = Type::Polishing;
  void StartTracking() override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Upgraded(const std::string& key);

  std::string _dataKey;
};

}  // namespace Gearmend
