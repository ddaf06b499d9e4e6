/*
 * Asks the player whether to fix missed spots or go on. Show picks the title from the car's spot
 * count, then a button click leads to Fix or Continue, and both report the choice to Manager. Fix
 * leaves the panel up unless the video succeeds.
 */
#include "game/screens/Inaccuracy.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/core/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace Gearmend {

void Inaccuracy::OnCreate() {
  if (fixButton) _fixClick = fixButton->onClick.Subscribe([this] { Fix(); }, this);
  if (continueButton) _continueClick = continueButton->onClick.Subscribe([this] { Continue(); }, this);
}

void Inaccuracy::OnDestroy() {
  if (fixButton) fixButton->onClick.Unsubscribe(_fixClick);
  if (continueButton) continueButton->onClick.Unsubscribe(_continueClick);
}

void Inaccuracy::Show() {
  RepairableObject* car = Manager::RepairableObject();
  size_t spots = car ? car->inaccuracies.size() : 0;
  // Exactly one spot gives Singular; with no car the count is 0, which gives Plural.
  if (label) label->SetText(spots == 1 ? Singular : Plural);
  SetActive(true, false, {});
}

void Inaccuracy::Hide(bool immediate) {
  SetActive(false, immediate, {});
}

void Inaccuracy::Fix() {
  // The panel may be gone when the video ends, so the callback checks a Ref.
  gm::Ref<Inaccuracy> self(this);
  Services::ShowVideo(Video::Placement::Continue, [self](VideoResult result) {
    // A failed or cancelled video changes nothing; the video service has told the player.
    if (result != VideoResult::Success || !self) return;
    self->Hide(false);
    Manager::FixDemanded();
  });
}

void Inaccuracy::Continue() {
  Hide(false);
  if (done) done();
  Manager::FixDeclined();
}

}  // namespace Gearmend
