/*
 * Builds the tabs and colour buttons once, then filters the strip by paint type and scrolls it to
 * a focused colour. SetType activates and counts the matching buttons, BeginFocus turns a colour
 * id into a place among the active ones, and OnUpdate moves the scroller there until a drag ends
 * the focus. BeginFocus must therefore follow SetType, as it does in Show. OnUpdate also pulses
 * the unselected tabs at the times in _ticks while there is no input.
 */
#include "game/screens/Colors.h"

#include <cctype>

#include "game/core/ColorContainer.h"
#include "game/core/Config.h"
#include "game/core/Control.h"
#include "game/core/Manager.h"
#include "game/screens/ColorButton.h"
#include "game/screens/ColorTypeButton.h"
#include "platform/core/Console.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Rotation.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"

namespace Gearmend {

namespace {

// The order here is the tabs' order from left to right. Three types leave two unselected tabs, one
// for each entry of _ticks.
constexpr std::array<PaintType, 3> kTypes{PaintType::Solid, PaintType::Metallic, PaintType::Matte};

// An element from its template, or a bare one when the template is missing (logged once per element).
gm::SceneObject* FromTemplate(const char* path, gm::Transform* parent, const std::string& name) {
  gm::SceneObject* o = gm::Resources::Exists(path) ? gm::Resources::Instantiate(path, parent) : nullptr;
  if (!o) {
    gm::Console::Error(std::string("Colors: template '") + path + "' is missing");
    o = &gm::RectTransform::Create(name, parent).sceneObject();
  }
  o->SetName(name);
  // The local pose is reset so that an offset, turn or scale from the template does not carry
  // over.
  o->transform().SetLocalPosition({0, 0, 0});
  o->transform().SetLocalRotation(gm::Rotation::Identity());
  o->transform().SetLocalScale({1, 1, 1});
  return o;
}

template <class T>
T* Ensure(gm::SceneObject& o) {
  // A template may already carry the component; the bare fallback element does not and gets it
  // here.
  T* c = o.GetComponent<T>();
  return c ? c : o.AddComponent<T>();
}

}  // namespace

std::string Colors::TypeName(PaintType type) {
  switch (type) {
    case PaintType::Metallic:
      return "Metallic";
    case PaintType::Matte:
      return "Matte";
    case PaintType::Solid:
    default:
      return "Solid";
  }
}

void Colors::OnCreate() {
  for (size_t i = 0; i < kTypes.size(); ++i) {
    PaintType type = kTypes[i];
    gm::SceneObject* o = FromTemplate(TypeButtonTemplate, typeContainer.Get(), "colorType" + TypeName(type));
    if (auto* rt = dynamic_cast<gm::RectTransform*>(&o->transform())) {
      rt->SetAnchors({0, 1}, {0, 1});
      // The x positions come to 103.5, 290.5 and 477.5, a step of 187.
      rt->SetAnchoredPosition({static_cast<float>(i) * 187 + 20 + 83.5f, -43.5f});
    }
    auto* tab = Ensure<ColorTypeButton>(*o);
    tab->type = type;
    std::string caption = TypeName(type);
    // Going through unsigned char keeps toupper defined where char is signed and negative.
    for (char& c : caption) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!tab->label) tab->label = o->GetComponentInChildren<gm::Label>(true);
    if (tab->label) tab->label->SetText(caption);
    _typeButtons.emplace_back(tab);
  }
  if (Config* config = Manager::Config()) {
    auto& colors = config->Colors();
    for (size_t id = 0; id < colors.size(); ++id) {
      gm::SceneObject* o = FromTemplate(ColorButtonTemplate, container.Get(), "color_" + std::to_string(id));
      auto* button = Ensure<ColorButton>(*o);
      // The index in the config's list becomes the button's id, and SetType uses it to look the
      // colour up again, so the two must stay in step.
      button->SetAndBind(colors[id], static_cast<int>(id), popup.Get());
      _buttons.emplace_back(button);
    }
  }
  // Without this the glide in OnUpdate would pull the strip back against the player's drag.
  if (scroller) scroller->beginDrag.Subscribe([this](const gm::PointerData&) { EndFocus(); }, this);
  // This comes after both lists are filled, since SetType walks them to tint the tabs and lay out
  // the buttons.
  SetType(PaintType::Solid);
  Control::OnInputChange.Add(this, &Colors::InputChanged);
}

void Colors::OnDestroy() {
  Control::OnInputChange.Remove(this, &Colors::InputChanged);
}

void Colors::SetType(PaintType type) {
  _type = type;
  // A newly selected type glides to its start unless BeginFocus picks another colour afterwards.
  _targetIndex = 0;
  _focus = true;
  for (auto& tab : _typeButtons)
    if (ColorTypeButton* t = tab.Get()) {
      bool on = t->type == type;
      if (gm::Graphic* g = t->sceneObject().GetComponent<gm::Graphic>()) g->SetColor(on ? selected : unselected);
      if (t->label) t->label->SetColor(on ? selectedText : unselectedText);
    }
  _count = 0;
  Config* config = Manager::Config();
  for (auto& ref : _buttons) {
    ColorButton* b = ref.Get();
    if (!b) continue;
    // The id is checked against the present list before it is used as an index; without a config
    // every button is hidden.
    bool shown = config && b->id >= 0 && b->id < static_cast<int>(config->Colors().size()) &&
                 config->Colors()[static_cast<size_t>(b->id)].type == type;
    b->sceneObject().SetActive(shown);
    if (!shown) continue;
    // The strip lays its buttons out left to right with equal gaps.
    if (auto* rt = dynamic_cast<gm::RectTransform*>(&b->transform())) {
      rt->SetAnchors({0, 0.5f}, {0, 0.5f});
      // The first button sits at 20 + 67.5 = 87.5 and the next at 242.5, a step of 155.
      rt->SetAnchoredPosition({Spacing + static_cast<float>(_count) * (ButtonWidth + Spacing) + ButtonWidth / 2, 0});
    }
    ++_count;
  }
  if (container)
    container->SetSizeDelta(
        {static_cast<float>(_count) * ButtonWidth + static_cast<float>(_count + 1) * Spacing,
         container->sizeDelta().y});
}

void Colors::Show() {
  for (auto& tab : _typeButtons)
    if (tab) tab->transform().SetLocalScale({1, 1, 1});
  ResetTicks();
  for (auto& b : _buttons)
    if (b) b->FinishBorrowing();
  ColorContainer* current = Manager::Color();
  // The type goes first, because SetType resets the target to 0 and decides which buttons
  // BeginFocus counts.
  SetType(current ? current->type : PaintType::Solid);
  BeginFocus(Manager::ColorID());
  SetActive(true);
}

void Colors::BeginFocus(int id) {
  int index = 0;
  for (auto& ref : _buttons) {
    ColorButton* b = ref.Get();
    // Inactive buttons are passed over without counting, so the index is a place in the visible
    // strip. An id that is not in it leaves the current focus as it was.
    if (!b || !b->sceneObject().activeSelf()) continue;
    if (b->id == id) {
      _targetIndex = index;
      _focus = true;
      return;
    }
    ++index;
  }
}

void Colors::EndFocus() {
  _focus = false;
}

// The first colour maps to 0 and the last to 1; index 2 of 5 gives 2 / 4 = 0.5.
float Colors::FocusTarget() const {
  // With one colour of a type there is nowhere to move: the strip stays at its start.
  return _count > 1 ? static_cast<float>(_targetIndex) / static_cast<float>(_count - 1) : 0.0f;
}

void Colors::InputChanged(bool active) {
  // OnUpdate stops pulsing during input, so a tab caught in mid-pulse is set back to full size
  // here.
  if (active) {
    for (auto& tab : _typeButtons)
      if (tab) tab->transform().SetLocalScale({1, 1, 1});
  } else {
    ResetTicks();
  }
}

void Colors::ResetTicks() {
  float now = gm::Time::time();
  _ticks = {now + 0.5f, now + 0.7f};
}

void Colors::OnUpdate() {
  float dt = gm::Time::deltaTime();
  if (_focus && scroller) {
    float x = scroller->horizontalNormalizedPosition();
    // Each frame covers a share of the remaining way, 10% at a dt of 0.02, so the glide slows
    // towards its end.
    scroller->SetHorizontalNormalizedPosition(gm::Mathf::Lerp(x, FocusTarget(), dt * 5));
  }
  // Only the pulsing below stops during input; the glide above goes on.
  if (Control::Input) return;
  float now = gm::Time::time();
  size_t pulse = 0;
  for (auto& ref : _typeButtons) {
    ColorTypeButton* tab = ref.Get();
    if (!tab) continue;
    gm::Transform& t = tab->transform();
    if (tab->type == _type) {
      t.SetLocalScale({1, 1, 1});
      continue;
    }
    float s = t.localScale().x;
    if (pulse < _ticks.size() && now >= _ticks[pulse]) {
      s = 1.2f;
      // Adding to the due time instead of to now keeps the 0.2 s between the two tabs' pulses.
      _ticks[pulse] += 1.5f;
    }
    ++pulse;
    // The tab eases back to 1: at a dt of 0.02 a scale of 1.2 becomes 1.192.
    s = gm::Mathf::Lerp(s, 1, gm::Mathf::Clamp01(2 * dt));
    t.SetLocalScale({s, s, s});
  }
}

}  // namespace Gearmend
