#pragma once
#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"

namespace gm {
class Label;
}

namespace Gearmend {

class RewardData;

// The coins a quest or the all-three bonus pays; hidden once claimed.
class RewardDisplay : public BaseObject {
 public:
  gm::Ref<gm::Label> coinsAmount;

  void Initialize(const RewardData& reward, bool claimed);
};

}  // namespace Gearmend
