#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/screens/AlphaAnim.h"
#include "platform/core/Event.h"

namespace gm {
class Label;
class RectTransform;
class SvgImage;
}  // namespace gm

namespace Gearmend {

// The buyers' three offers as pages of a sliding strip: take the page shown, or the best one for a video.
class Offers : public AlphaAnim {
 public:
  static gm::Event<> OfferDisplayed;

  std::vector<std::string> offerSprites;  // buyer pictures (at least 5)
  std::vector<gm::Ref<gm::SvgImage>> offerImages;
  std::vector<gm::Ref<gm::Label>> rewardLabels;
  gm::Ref<gm::SceneObject> nextButton, bestButton;
  gm::Ref<gm::RectTransform> content;

  void Show(std::function<void()> onComplete);
  void Hide(bool immediate);
  // The take button: the page shown.
  void Sell();
  void NextOffer();
  // The best offer for a rewarded video.
  void BestOffer();
  static int BestOfferId();
  int offer() const { return _offer; }
  // Which buyer picture each page shows.
  const std::array<int, 3>& pictures() const { return _pictures; }

 protected:
  void OnUpdate() override;

 private:
  void Choose(int id);

  std::vector<int> _availableIndexes;
  std::function<void()> _onComplete;
  gm::Vector2 _offset{-750, 0};
  int _offer = 0;
  std::array<int, 3> _pictures{};
  bool _chosen = false;
};

}  // namespace Gearmend
