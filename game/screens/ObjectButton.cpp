/*
 * Binds one shop button to its car and carries a purchase through. A tap, or a video that ends in
 * success, goes to BeginPurchase, which claims the shared Current() slot and raises the cover;
 * LoadingShown then asks Manager to buy, and ObjectLoaded or a refusal ends in EndPurchase, which
 * frees the slot and drops the cover. The slot is one for all buttons, so every path that ends a
 * purchase has to release it, destruction included.
 */
#include "game/screens/ObjectButton.h"

#include <cctype>
#include <cmath>
#include <string>

#include "game/core/Config.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/screens/AlphaAnim.h"
#include "game/screens/ObjectsShop.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

namespace {
// The claim is kept as a Ref and read through Get(). The registered callback empties it, so a
// claim does not outlive a reset of the statics.
gm::Ref<ObjectButton>& Current() {
  static gm::Ref<ObjectButton> current;
  return current;
}
const bool registered = gm::StaticRegistry::Register([] { Current().Reset(); });
}  // namespace

ObjectButton* ObjectButton::Purchasing() {
  (void)registered;
  return Current().Get();
}

// Null when there is no config or the id lies outside the catalogue; callers check before using
// it.
ObjectData* ObjectButton::Data() const {
  Config* c = Manager::Config();
  if (!c || id < 0 || id >= static_cast<int>(c->objects.size())) return nullptr;
  return &c->objects[static_cast<size_t>(id)];
}

void ObjectButton::BindValues(ObjectData& data) {
  std::string price = gm::NumberFormat::Grouped(data.value);
  for (auto& l : valueLabels)
    if (l) l->SetText(price);
}

void ObjectButton::Bind(ObjectData& data) {
  int starCount = data.Stars().Value();
  // With two stars earned, objects 0 and 1 are on and the rest off.
  for (size_t i = 0; i < stars.size(); ++i)
    if (stars[i]) stars[i]->SetActive(static_cast<int>(i) < starCount);
  if (icon) {
    if (!_iconRectTransform) _iconRectTransform = dynamic_cast<gm::RectTransform*>(&icon->transform());
    std::shared_ptr<gm::Sprite> completed = data.CompletedIcon();
    icon->SetSprite(completed ? completed : data.icon);
    // Asks the image what it ended up with, so a car with neither a completed nor a plain icon
    // shows the placeholder instead.
    bool picture = icon->sprite() != nullptr;
    icon->sceneObject().SetActive(picture);
    if (placeholder) placeholder->SetActive(!picture);
    if (gm::RectTransform* rt = _iconRectTransform.Get())
      rt->SetSizeDelta({IconSize, completed ? IconSize : IconHeight});
  }
  if (nameLabel) {
    std::string name = data.name;
    // The cast to unsigned char matters: toupper is undefined for negative char values, which
    // bytes outside ASCII can be.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    nameLabel->SetText(name);
  }
  // Rounds up, so any progress shows: a record of 0.001 reads 1%, and 0% is left for a car without
  // a record. ObjectsShop::UpdateButtons tests for the same zero.
  if (percentageLabel)
    percentageLabel->SetText(std::to_string(static_cast<int>(std::ceil(data.Record().Value() * 100))) + "%");
  if (powerLabel) {
    // Zero power leaves the label blank. Otherwise both units are shown: 100 HP gives 73.55,
    // rounded to 74 KW.
    int hp = data.Power().Value();
    if (hp == 0) {
      powerLabel->SetText("");
    } else {
      int kw = static_cast<int>(std::nearbyint(static_cast<float>(hp) * HorsepowerToKilowatts));
      powerLabel->SetText(gm::NumberFormat::Grouped(hp) + " HP / " + gm::NumberFormat::Grouped(kw) + " KW");
    }
  }
  // A cover left from a purchase that is over.
  if (loading && Purchasing() != this) loading->SetActiveImmediate(false);
  SetAvailable(CheckAvailability(data));
}

bool ObjectButton::CheckAvailability(ObjectData& data) {
  return Manager::Coins().Value() >= data.value;
}

// Exactly one of the three looks applies: affordable, not affordable but videos are on, or not
// affordable with no video to offer.
void ObjectButton::SetAvailable(bool value) {
  _available = value;
  if (available) available->SetActive(value);
  if (ads) ads->SetActive(!value && Services::VideoEnabled);
  if (unavailable) unavailable->SetActive(!value && !Services::VideoEnabled);
}

bool ObjectButton::ShopOpen() {
  // A tap that reaches the list while it fades out after a purchase buys nothing more.
  AlphaAnim* shop = sceneObject().GetComponentInParent<ObjectsShop>();
  return !shop || shop->Active();
}

void ObjectButton::Clicked() {
  if (!ShopOpen()) return;
  ObjectData* data = Data();
  if (!data || Manager::Coins().Value() < data->value) return;
  BeginPurchase(false);
}

void ObjectButton::ClickedAd() {
  if (!Services::VideoEnabled || Purchasing() || !ShopOpen()) return;
  // The video may end after this button is gone, so the callback holds a Ref and checks it instead
  // of using a bare this.
  gm::Ref<ObjectButton> self(this);
  Services::ShowVideo(Video::Placement::UnlockCar, [self](VideoResult result) {
    if (ObjectButton* b = self.Get()) b->VideoCallback(result);
  });
}

void ObjectButton::VideoCallback(VideoResult result) {
  // A failed or cancelled video leaves the list as it was, the cover down.
  if (result != VideoResult::Success || !ShopOpen()) return;
  BeginPurchase(true);
}

bool ObjectButton::BeginPurchase(bool ads) {
  // One purchase at a time: a second tap on this or any other car while the cover fades buys nothing.
  if (Purchasing()) return false;
  // Claimed before the cover starts to fade in, so that taps during the fade already find the slot
  // taken. Without a cover the purchase goes ahead at once.
  Current() = this;
  _ads = ads;
  gm::Ref<ObjectButton> self(this);
  auto shown = [self] {
    if (ObjectButton* b = self.Get()) b->LoadingShown();
  };
  if (loading)
    loading->SetActive(true, false, shown);
  else
    shown();
  return true;
}

void ObjectButton::LoadingShown() {
  // Subscribed before BuyObject, so a load event raised inside that call is not missed.
  Manager::OnObjectLoad.Add(this, &ObjectButton::ObjectLoaded);
  _loadSubscribed = true;
  if (!Manager::BuyObject(id, _ads)) {
    // Nothing was bought (the coins fell short meanwhile, the car is missing): the list is usable again.
    Manager::OnObjectLoad.Remove(this, &ObjectButton::ObjectLoaded);
    _loadSubscribed = false;
    EndPurchase();
  }
}

void ObjectButton::ObjectLoaded() {
  Manager::OnObjectLoad.Remove(this, &ObjectButton::ObjectLoaded);
  _loadSubscribed = false;
  EndPurchase();
}

void ObjectButton::EndPurchase() {
  // Releases only its own claim; another button's purchase is left alone.
  if (Current().Get() == this) Current().Reset();
  if (loading) loading->SetActive(false);
}

// A button destroyed in the middle of a purchase must leave the event and free the slot, or the
// event would keep a dead listener.
void ObjectButton::OnDestroy() {
  if (_loadSubscribed) Manager::OnObjectLoad.Remove(this, &ObjectButton::ObjectLoaded);
  if (Current().Get() == this) Current().Reset();
}

}  // namespace Gearmend
