/*
 * Shows a reward's coins and hides the whole object once claimed; the amount is set either way, if
 * a label is assigned.
 */
#include "game/daily/RewardDisplay.h"

#include <string>

#include "game/daily/RewardData.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Label.h"

namespace Gearmend {

void RewardDisplay::Initialize(const RewardData& reward, bool claimed) {
  sceneObject().SetActive(!claimed);
  if (coinsAmount) coinsAmount->SetText(std::to_string(reward.coinsAmount));
}

}  // namespace Gearmend
