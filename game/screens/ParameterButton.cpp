/*
 * Drives an upgrade button for painting, earnings or polishing. UpdateData sets the cost, the
 * level and the look, and remembers whether a press should play a video; Clicked follows that
 * decision and upgrades the parameter directly or after the video. A successful upgrade starts a
 * flash and a rising level-up label, which OnUpdate moves and fades until HideUpgrade ends them.
 * UpdateData also ends them, so the flash has to start after the upgrade's refresh.
 */
#include "game/screens/ParameterButton.h"

#include "game/core/Manager.h"
#include "game/core/Parameter.h"
#include "game/screens/BaseChangePosition.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

namespace {
gm::Color Lerp(const gm::Color& a, const gm::Color& b, float t) {
  // The callers pass multiples of the frame time: a 0.3 s frame at speed 5 gives 1.5, which would
  // overshoot the target colour without the clamp.
  t = gm::Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void ParameterButton::ObjectContainer::Wrap(gm::SceneObject* o) {
  object = o;
  if (!o) return;
  rect = dynamic_cast<gm::RectTransform*>(&o->transform());
  image = o->GetComponent<gm::Image>();
  // The true argument includes inactive children, since the object may be hidden when it is
  // wrapped.
  label = o->GetComponentInChildren<gm::Label>(true);
  // Taken as the resting place, so it must be read before any animation moves the object.
  if (rect) defaultPosition = offsetedPosition = rect->anchoredPosition();
}

void ParameterButton::ObjectContainer::SetActive(bool active) {
  if (object) object->SetActive(active);
}

// Called from each method that needs the wrapped parts, as UpdateData may run before OnCreate. The
// flag keeps it to one pass; a second would record a label in mid-rise as its resting position.
void ParameterButton::Wrap() {
  if (_wrapped) return;
  _wrapped = true;
  _highlight.Wrap(highlight.Get());
  _levelUp.Wrap(levelUp.Get());
}

void ParameterButton::OnCreate() {
  Wrap();
  _positionChanger = GetComponent<BaseChangePosition>();
  if (BaseChangePosition* changer = _positionChanger.Get())
    _positionSubscription =
        changer->PositionChanged.Subscribe([this](gm::Vector2 offset) { OnPositionChanded(offset); }, this);
}

void ParameterButton::OnDestroy() {
  if (BaseChangePosition* changer = _positionChanger.Get())
    changer->PositionChanged.Unsubscribe(_positionSubscription);
}

// Looked up on first use and kept, so changing the type afterwards has no effect on this button.
// An unknown type falls back to polishing.
Parameter& ParameterButton::Parameter() {
  if (!_parameter) {
    switch (type) {
      case Type::Painting:
        _parameter = &Manager::Painting();
        break;
      case Type::Earnings:
        _parameter = &Manager::Earnings();
        break;
      case Type::Polishing:
      default:
        _parameter = &Manager::Polishing();
        break;
    }
  }
  return *_parameter;
}

bool ParameterButton::Affordable() {
  return Manager::Coins().Value() >= Parameter().Cost();
}

void ParameterButton::UpdateData(bool ads) {
  Wrap();
  bool affordable = Affordable();
  std::string cost = gm::NumberFormat::Grouped(Parameter().Cost());
  for (auto& l : costLabels)
    if (l) l->SetText(cost);
  // One variant shows at a time: affordable, too dear without a video, or too dear with one.
  if (availableVariant) availableVariant->SetActive(affordable);
  if (unavailableVariant) unavailableVariant->SetActive(!affordable && !ads);
  if (adsVariant) adsVariant->SetActive(!affordable && ads);
  // Levels count from zero inside and from one on screen: level 0 reads as 1.
  if (levelLabel) levelLabel->SetText(LevelText + std::to_string(Parameter().Level() + 1));
  // Clicked relies on this value, so the press does what the visible variant promises, even if the
  // coins have changed since.
  _ads = !affordable && ads;
  HideUpgrade();
}

void ParameterButton::Clicked() {
  if (_ads) {
    gm::Ref<ParameterButton> self(this);
    Services::ShowVideo(Placement(), [self](VideoResult result) {
      if (ParameterButton* b = self.Get()) b->VideoCallback(result);
    });
    return;
  }
  bool successful = false;
  // UpdateButtons (the upgrade's event) resets the look; the flash goes on top of it.
  Parameter().Upgrade(false, successful);
  if (successful) ShowUpgrade();
}

void ParameterButton::VideoCallback(VideoResult result) {
  if (result != VideoResult::Success) return;
  bool successful = false;
  // The true marks an upgrade earned by video; the direct press passes false.
  Parameter().Upgrade(true, successful);
  if (successful) ShowUpgrade();
}

void ParameterButton::ShowUpgrade() {
  Wrap();
  _animationInProgress = true;
  _highlight.SetActive(true);
  if (_highlight.image) _highlight.image->SetColor(_highlightActive);
  _levelUp.SetActive(true);
  // Each flash starts again from the offset position in full colour, wherever the last one
  // stopped.
  if (_levelUp.rect) _levelUp.rect->SetAnchoredPosition(_levelUp.offsetedPosition);
  if (_levelUp.label) _levelUp.label->SetColor(_highlightActive);
}

void ParameterButton::HideUpgrade() {
  _animationInProgress = false;
  _highlight.SetActive(false);
  _levelUp.SetActive(false);
}

void ParameterButton::OnPositionChanded(gm::Vector2 offset) {
  Wrap();
  // Counted from the resting position, not the previous offset, so repeated calls do not add up:
  // an offset of 20 reported twice still moves the label by 20.
  _levelUp.offsetedPosition = _levelUp.defaultPosition + offset;
}

void ParameterButton::OnUpdate() {
  if (!_animationInProgress) return;
  float dt = gm::Time::deltaTime();
  if (_highlight.image)
    _highlight.image->SetColor(Lerp(_highlight.image->color(), _highlightInactive, dt * 2.5f));
  if (_levelUp.rect) {
    gm::Vector2 at = _levelUp.rect->anchoredPosition();
    at.y += RiseSpeed * dt;
    _levelUp.rect->SetAnchoredPosition(at);
    // The label rises in full colour first and fades only once it is more than FadeHeight above
    // its start, then twice as fast as the highlight.
    if (at.y - _levelUp.offsetedPosition.y > FadeHeight && _levelUp.label)
      _levelUp.label->SetColor(Lerp(_levelUp.label->color(), _highlightInactive, dt * 5));
  }
  // The fade only approaches its end colour, so a small alpha counts as finished. The label
  // decides for both parts; without one the flash ends at the first update.
  if (!_levelUp.label || _levelUp.label->color().a < 0.01f) HideUpgrade();
}

}  // namespace Gearmend
