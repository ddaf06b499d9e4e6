#pragma once
#include <vector>

#include "game/core/BaseObject.h"
#include "game/core/Services.h"
#include "platform/core/Ref.h"

namespace gm {
class Image;
class Label;
class RectTransform;
}  // namespace gm

namespace Gearmend {

class AlphaAnim;
class ObjectData;

// One car of the car shop: its picture, best precision, stars and measured power, and the way to take it:
// for its price in coins, or for a rewarded video when the coins fall short. Taking it covers the button
// while the car loads. Only one purchase runs at a time in the whole shop: taps on any car button while
// one is under way are ignored, and a purchase that fails drops its cover again.
class ObjectButton : public BaseObject {
 public:
  static constexpr float IconSize = 300, IconHeight = 150;
  static constexpr float HorsepowerToKilowatts = 0.735499f;

  // Set in the scene.
  std::vector<gm::Ref<gm::SceneObject>> stars;
  std::vector<gm::Ref<gm::Label>> valueLabels;
  gm::Ref<gm::SceneObject> available, ads, unavailable;
  gm::Ref<gm::Image> icon;
  gm::Ref<gm::Label> percentageLabel, powerLabel;
  gm::Ref<AlphaAnim> loading;
  // Shown in place of the picture while the car has none; optional.
  gm::Ref<gm::SceneObject> placeholder;
  // The car's name; optional.
  gm::Ref<gm::Label> nameLabel;
  // The car's index in the catalogue.
  int id = 0;

  virtual bool Available() const { return _available; }
  virtual void SetAvailable(bool value);
  virtual void Bind(ObjectData& data);
  virtual bool CheckAvailability(ObjectData& data);
  // The buy area: takes the car for its price when the coins cover it.
  virtual void Clicked();
  // The video button: takes the car for a rewarded video.
  virtual void ClickedAd();

  // Every price label shows the car's price.
  void BindValues(ObjectData& data);
  void VideoCallback(VideoResult result);
  void ObjectLoaded();

  // The button whose purchase is under way, or null.
  static ObjectButton* Purchasing();

 protected:
  void LoadingShown();
  // Starts the purchase: claims the shop's one purchase and covers the button; false when another runs.
  bool BeginPurchase(bool ads);
  void EndPurchase();
  ObjectData* Data() const;
  // Whether the shop around the button (if any) is shown, not fading out.
  bool ShopOpen();
  void OnDestroy() override;

  bool _available = false;
  bool _ads = false;

 private:
  gm::Ref<gm::RectTransform> _iconRectTransform;
  bool _loadSubscribed = false;
};

}  // namespace Gearmend
