#pragma once
#include <array>
#include <string>
#include <vector>

#include "game/core/PaintType.h"
#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"

namespace gm {
class RectTransform;
class ScrollView;
}  // namespace gm

namespace Gearmend {

class ColorButton;
class ColorPopup;
class ColorTypeButton;

// The colour bar of the painting phase: a tab per paint type over a horizontal strip of the colours of the
// selected type. Unselected tabs pulse while no finger is down; the strip glides to the focused colour.
class Colors : public AlphaAnim {
 public:
  static constexpr const char* TypeButtonTemplate = "UI/color_type_button";
  static constexpr const char* ColorButtonTemplate = "UI/color_button";
  static constexpr float ButtonWidth = 135, Spacing = 20;

  // Set in the scene.
  gm::Ref<gm::RectTransform> typeContainer;
  gm::Ref<gm::RectTransform> container;
  gm::Color unselected{0.18f, 0.24f, 0.39f, 1};
  gm::Color selected{1, 0.78f, 0.24f, 1};
  // Tab captions on the two tints.
  gm::Color unselectedText{1, 1, 1, 1};
  gm::Color selectedText{0.09f, 0.12f, 0.21f, 1};
  gm::Ref<gm::ScrollView> scroller;
  // The interface's colour pop-up that locked colours open.
  gm::Ref<ColorPopup> popup;

  Colors() { duration = 0.15f; }

  void Show();
  void SetType(PaintType type);
  void BeginFocus(int id);
  void EndFocus();
  void InputChanged(bool active);
  void UpdateCostStates() {}

  PaintType type() const { return _type; }
  int count() const { return _count; }
  int targetIndex() const { return _targetIndex; }
  bool focusing() const { return _focus; }
  // The strip's horizontal position (0..1) the focus moves towards.
  float FocusTarget() const;
  const std::vector<gm::Ref<ColorButton>>& buttons() const { return _buttons; }
  const std::vector<gm::Ref<ColorTypeButton>>& typeButtons() const { return _typeButtons; }

  static std::string TypeName(PaintType type);

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void ResetTicks();

  std::vector<gm::Ref<ColorTypeButton>> _typeButtons;
  std::vector<gm::Ref<ColorButton>> _buttons;
  std::array<float, 2> _ticks{};
  PaintType _type = PaintType::Solid;
  int _count = 0;
  int _targetIndex = 0;
  bool _focus = false;
};

}  // namespace Gearmend
