/*
 * Runs the three-page offer strip from showing to choice. Show deals out the buyer pictures, fills
 * in the rewards from Manager::Reward() and keeps the completion callback; NextOffer moves the
 * page index and OnUpdate slides the strip after it. Sell and a successful BestOffer video both
 * end in Choose, which stores the chosen id in the shared reward and closes the panel through
 * Hide, where the callback runs.
 */
#include "game/screens/Offers.h"

#include <algorithm>

#include "game/core/Manager.h"
#include "game/core/Reward.h"
#include "game/core/Services.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

gm::Event<> Offers::OfferDisplayed;

namespace {
const bool registered = gm::StaticRegistry::Register([] { Offers::OfferDisplayed.Clear(); });
void SetShown(const gm::Ref<gm::SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

// On a tie the first of the highest offers wins: 300, 500, 500 gives 1. An empty list gives 0.
int Offers::BestOfferId() {
  const Reward& r = Manager::Reward();
  return static_cast<int>(std::max_element(r.offers.begin(), r.offers.end()) - r.offers.begin());
}

void Offers::Show(std::function<void()> onComplete) {
  (void)registered;
  _availableIndexes.clear();
  // Drawn without putting back: each picture leaves the pool once used, so no two pages show the
  // same buyer.
  for (int i = 0; i < 5; ++i) _availableIndexes.push_back(i);
  for (size_t j = 0; j < offerImages.size() && !_availableIndexes.empty(); ++j) {
    int k = gm::Random::Range(0, static_cast<int>(_availableIndexes.size()));
    int picture = _availableIndexes[k];
    _availableIndexes.erase(_availableIndexes.begin() + k);
    if (j < _pictures.size()) _pictures[j] = picture;
    if (offerImages[j] && picture < static_cast<int>(offerSprites.size()))
      offerImages[j]->SetFile(offerSprites[picture]);
  }
  const Reward& r = Manager::Reward();
  for (size_t j = 0; j < rewardLabels.size() && j < r.offers.size(); ++j)
    if (rewardLabels[j]) rewardLabels[j]->SetText(gm::NumberFormat::Grouped(r.offers[j]));
  SetShown(nextButton, true);
  SetShown(bestButton, false);
  if (content) content->SetAnchoredPosition({0, 0});
  _onComplete = std::move(onComplete);
  _offer = 0;
  _chosen = false;
  OfferDisplayed.Raise();
  SetActive(true, false, {});
}

void Offers::OnUpdate() {
  if (!content) return;
  gm::Vector2 p = content->anchoredPosition();
  // Page 2 lies at -750 * 2 = -1500. The clamp keeps a long frame from sliding past the page.
  gm::Vector2 target = _offset * static_cast<float>(_offer);
  content->SetAnchoredPosition(p + (target - p) * gm::Mathf::Clamp01(gm::Time::deltaTime() * 10));
}

void Offers::NextOffer() {
  if (_chosen) return;
  _offer = std::clamp(_offer + 1, 0, 2);
  OfferDisplayed.Raise();
  // On the last page there is nothing further to turn to, so the next button gives way to the
  // video offer, if videos are on.
  if (_offer == 2) {
    SetShown(nextButton, false);
    SetShown(bestButton, Services::VideoEnabled);
  }
}

void Offers::Choose(int id) {
  // The panel fades out under the finger: only the first choice counts.
  if (_chosen) return;
  _chosen = true;
  // Stored before Hide, because Hide runs the completion callback, which may read the choice.
  Manager::Reward().id = id;
  Hide(false);
}

void Offers::Sell() {
  if (!Active()) return;
  Choose(_offer);
}

void Offers::BestOffer() {
  if (_chosen || !Active() || !Services::VideoEnabled) return;
  gm::Ref<Offers> self(this);
  Services::ShowVideo(Video::Placement::BestOffer, [self](VideoResult result) {
    // The panel may be gone when the video ends. If it was closed by a choice meanwhile, Choose
    // ignores this one.
    if (result != VideoResult::Success || !self) return;
    self->Choose(BestOfferId());
  });
}

void Offers::Hide(bool immediate) {
  // Moved out and cleared before the call, so the callback runs once even if it leads back into
  // Hide. It runs before the fade starts.
  auto action = std::move(_onComplete);
  _onComplete = nullptr;
  if (action) action();
  SetActive(false, immediate, {});
}

}  // namespace Gearmend
