#include "game/screens/ColorPopup.h"

#include <utility>

#include "game/core/Manager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"

namespace Gearmend {

bool ColorPopup::VideoRunning() {
  Services* bridge = Services::Instance();
  return bridge && bridge->pending();
}

void ColorPopup::BindAndShow(const ColorContainer& color, int id, std::function<void()> succesCallback) {
  _color = std::make_unique<ColorContainer>(color);
  _id = id;
  _succesCallback = std::move(succesCallback);
  if (colorImage) {
    gm::Color c = color.value;
    c.a = 1;
    colorImage->SetColor(c);
  }
  int price = color.Cost();
  bool affordable = Manager::Coins().Value() >= price;
  if (buyAvailable) buyAvailable->SetActive(affordable);
  if (buyUnavailable) buyUnavailable->SetActive(!affordable);
  if (ads) ads->SetActive(Services::VideoEnabled);
  for (auto& label : valueLabels)
    if (label) label->SetText(gm::NumberFormat::Grouped(price));
  SetActive(true);
}

void ColorPopup::Buy() {
  // A press on a closing pop-up (or one never bound) buys nothing.
  if (!_color || !Active()) return;
  bool successful = false;
  _color->Buy(successful);
  if (!successful) return;
  Manager::SetColor(_id);
  if (auto done = std::move(_succesCallback)) done();
  _succesCallback = nullptr;
  Hide(false);
}

void ColorPopup::GetFree() {
  // The bridge takes one request at a time; a second press while a video runs asks for nothing.
  if (!_color || !Active() || !Services::VideoEnabled || VideoRunning()) return;
  gm::Ref<ColorPopup> self(this);
  Services::ShowVideo(Video::Placement::TryColor, [self](VideoResult result) {
    if (ColorPopup* popup = self.Get()) popup->VideoCallback(result);
  });
}

void ColorPopup::VideoCallback(VideoResult result) {
  // Only a watched video lends the colour; a failed one leaves the offer open.
  if (result != VideoResult::Success || !_color) return;
  Manager::SetColorForOneCar(_id);
  if (auto done = std::move(_succesCallback)) done();
  _succesCallback = nullptr;
  Hide(false);
}

void ColorPopup::Hide(bool immediate) {
  SetActive(false, immediate);
}

}  // namespace Gearmend
