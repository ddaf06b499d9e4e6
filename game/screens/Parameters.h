#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/core/AnimationData.h"
#include "game/core/Property.h"
#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"
#include "platform/math/Curve.h"

namespace Gearmend {

class ParameterButton;

// The upgrade panel between cars: the three parameter buttons. When none is affordable one of them, in turn
// from one showing to the next, is offered for a rewarded video; affordable and offered buttons shake.
class Parameters : public AlphaAnim {
 public:
  static constexpr const char* DataKey = "ads_index";

  // Set in the scene.
  std::vector<gm::Ref<ParameterButton>> buttons;
  gm::Curve shake = gm::Curve::Linear(0, 0, 1, 0);

  // Nothing before the first finished game; else the buttons are refreshed and the panel fades in.
  void Show();
  void Hide(bool immediate);
  void UpdateButtons();
  void UpdateButtons(const std::string& dataKey);

  // Where the next search for a video offer starts (persisted), taken into the buttons' range.
  int AdsIndex();
  Property<int>& AdsIndexData();
  const std::vector<AnimationData>& animations() const { return _buttonAnimations; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  std::vector<AnimationData> _buttonAnimations;
  std::unique_ptr<Property<int>> _adsIndex;
};

}  // namespace Gearmend
