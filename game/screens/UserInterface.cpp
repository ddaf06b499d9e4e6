/*
 * Decides which panels are visible while a car is worked on, judged, sold and replaced by the
 * next. Manager events and button presses arrive here, and panels get callbacks that lead on to
 * the following step. A sale goes from Sell through HideSummary to OnSummaryHide, which carries it
 * out; a stored record lets CompletePendingSale finish it at the next start. OnCreate has to run
 * first, as it subscribes to the events and keeps the starting values, while OnUpdate counts the
 * coins and experience up and catches the first touch of the car. Delayed callbacks hold a Ref and
 * test it, because their target may be gone by then.
 */
#include "game/screens/UserInterface.h"

#include <algorithm>
#include <cmath>

#include "game/core/CameraContainer.h"
#include "game/core/Config.h"
#include "game/core/Control.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/core/Reward.h"
#include "game/core/Services.h"
#include "game/screens/AlphaAnim.h"
#include "game/screens/Banner.h"
#include "game/screens/ColorPopup.h"
#include "game/screens/Colors.h"
#include "game/screens/DynoTest.h"
#include "game/screens/Inaccuracy.h"
#include "game/screens/LevelProgress.h"
#include "game/screens/Offers.h"
#include "game/screens/PhaseControl.h"
#include "game/screens/PopUp.h"
#include "game/screens/QualityControl.h"
#include "game/screens/RewardAnimation.h"
#include "game/screens/RimsShop.h"
#include "game/screens/Summary.h"
#include "game/screens/ToolProgress.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/json/Json.h"
#include "platform/math/Mathf.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

namespace {
// The sale runs this long after the reward was taken, while the coins fly.
constexpr float kSaleDelay = 0.5f;
// The prompt sits this much higher over the dyno screen.
constexpr float kDynoPromptUp = 170;

// Changes a panel that may be missing. Without a panel the callback runs at once, so a chain of
// steps does not stop at a screen that was not built.
void Show(AlphaAnim* panel, bool active, bool immediate = false, std::function<void()> onComplete = {}) {
  if (panel)
    panel->SetActive(active, immediate, std::move(onComplete));
  else if (onComplete)
    onComplete();
}

std::string N0(int value) {
  return gm::NumberFormat::Grouped(value);
}
}  // namespace

// ---- nested helpers ----

UserInterface::ObjectContainer::ObjectContainer(gm::SceneObject* object) : _object(object) {
  // The object's own scale is kept, so that later sizes are factors of it and do not build up on
  // one another.
  if (object) _defaultScale = object->transform().localScale();
}

bool UserInterface::ObjectContainer::Active() const {
  return _object && _object->activeSelf();
}

void UserInterface::ObjectContainer::SetActive(bool active) {
  if (_object) _object->SetActive(active);
}

void UserInterface::ObjectContainer::SetSize(float value) {
  if (_object) _object->transform().SetLocalScale(_defaultScale * value);
}

// Runs from the object's own size at 0 to 1.2 times that size at 1; 0.5 gives 1.1 times.
void UserInterface::ObjectContainer::LerpSize(float value) {
  if (_object)
    _object->transform().SetLocalScale(_defaultScale +
                                       (_defaultScale * 1.2f - _defaultScale) * gm::Mathf::Clamp01(value));
}

void UserInterface::Delta::Set(int initialValue, int targetValue) {
  initial = initialValue;
  target = targetValue;
  tick = gm::Time::time();
}

// ---- lifecycle ----

namespace {
gm::Ref<UserInterface>& Instance() {
  static gm::Ref<UserInterface> instance;
  return instance;
}
std::vector<std::string>& ShownLog() {
  static std::vector<std::string> log;
  return log;
}
// Both statics outlive a single interface, so the registered callback clears them together.
const bool registered = gm::StaticRegistry::Register([] {
  Instance().Reset();
  ShownLog().clear();
});
}  // namespace

const std::vector<std::string>& UserInterface::ScreensShown() {
  return ShownLog();
}

void UserInterface::LogScreens() {
  // Collected on the first call with everything marked as hidden, so a panel that is already open
  // then still gets its entry.
  if (_screens.empty())
    for (AlphaAnim* p :
         {loading.Get(), tapToPlay.Get(), static_cast<AlphaAnim*>(phaseControl.Get()), stageControl.Get(),
          background.Get(), parameters.Get(), static_cast<AlphaAnim*>(colors.Get()),
          static_cast<AlphaAnim*>(dynoTest.Get()), static_cast<AlphaAnim*>(qualityControl.Get()),
          static_cast<AlphaAnim*>(inaccuracy.Get()), static_cast<AlphaAnim*>(rimsShop.Get()),
          static_cast<AlphaAnim*>(colorPopup.Get()), static_cast<AlphaAnim*>(summary.Get()),
          static_cast<AlphaAnim*>(offers.Get()), static_cast<AlphaAnim*>(toolProgress.Get()),
          static_cast<AlphaAnim*>(levelProgress.Get()), objectsShop.Get(),
          static_cast<AlphaAnim*>(popUp.Get()), rateUs.Get()})
      if (p) _screens.emplace_back(p, false);
  for (auto& [panel, shown] : _screens) {
    bool now = panel && panel->Active() && panel->sceneObject().activeSelf();
    // Just the change from hidden to shown is logged: a panel that stays open adds one name, and
    // reopening it adds another.
    if (now && !shown) ShownLog().push_back(panel->sceneObject().Name());
    shown = now;
  }
}

// Null until OnCreate has set the instance, so callers have to test the result.
UserInterface* UserInterface::Find() {
  (void)registered;
  return Instance().Get();
}

// Gives an empty list when there is no config. Callers must cope with that: UpdateLevelBar returns
// early, and HideSummary gets -1 as its last index.
const std::vector<int>& UserInterface::ExpThresholds() {
  static const std::vector<int> none;
  Config* c = Manager::Config();
  return c ? c->expThresholds : none;
}

void UserInterface::ShowLoading(std::function<void()> appeared) {
  Show(loading.Get(), true, false, std::move(appeared));
}

void UserInterface::HideLoading() {
  Show(loading.Get(), false);
}

void UserInterface::ShowPopUp(const std::string& title, const std::string& message,
                              const std::string& button) {
  if (popUp) popUp->Show(title, message, button);
}

void UserInterface::OnCreate() {
  Instance() = this;
  Services::SetPanels(this);
  SetTouchActive(true);
  SetDoneLabels(Texts::Paint);
  // The shown amounts start at the stored ones, so nothing counts up when the interface appears.
  _coins = Manager::Coins().Value();
  _exp = Manager::Exp().Value();
  _coinsDelta = {gm::Time::time(), _coins, _coins};
  _expDelta = {gm::Time::time(), _exp, _exp};
  if (coinsLabel) coinsLabel->SetText(N0(_coins));
  // Levels start at 1, so -1 makes the first UpdateLevelBar write the label.
  _level = -1;
  UpdateLevelBar();
  for (auto& b : stageButtons) _stageButtons.emplace_back(b.Get());
  if (doneHighlight) _doneHighlight.emplace_back(doneHighlight.Get());
  for (auto& h : _doneHighlight) h.SetActive(false);
  if (levelBar) _defaultLevelBarColor = levelBar->color();
  // The place from the layout is kept because ShowTapToPlay works out its offsets from it on each
  // call.
  if (tapToPlay)
    if (auto* rt = tapToPlay->rectTransform()) _tapToPlayPosition = rt->anchoredPosition();

  Manager::OnPhaseComplete.Add(this, &UserInterface::PhaseCompleted);
  Manager::OnPhaseChange.Add(this, &UserInterface::PhaseChanged);
  Manager::OnGameComplete.Add(this, &UserInterface::GameCompleted);
  Manager::OnObjectLoad.Add(this, &UserInterface::ObjectLoaded);
  Manager::OnTouchBlock.Add(this, &UserInterface::TouchBlocked);
  Manager::OnFixBegin.Add(this, &UserInterface::FixBegun);
  Manager::OnDynamometerLoad.Add(this, &UserInterface::DynamometerLoaded);
  // The subscriptions are kept because OnDestroy needs them to unsubscribe.
  _coinsSubscription = Manager::Coins().OnValueChange.Subscribe([this](int v) { CoinsChanged(v); }, this);
  _expSubscription = Manager::Exp().OnValueChange.Subscribe([this](int v) { ExpChanged(v); }, this);
}

void UserInterface::OnDestroy() {
  Services::SetPanels(nullptr);
  Manager::OnPhaseComplete.Remove(this, &UserInterface::PhaseCompleted);
  Manager::OnPhaseChange.Remove(this, &UserInterface::PhaseChanged);
  Manager::OnGameComplete.Remove(this, &UserInterface::GameCompleted);
  Manager::OnObjectLoad.Remove(this, &UserInterface::ObjectLoaded);
  Manager::OnTouchBlock.Remove(this, &UserInterface::TouchBlocked);
  Manager::OnFixBegin.Remove(this, &UserInterface::FixBegun);
  Manager::OnDynamometerLoad.Remove(this, &UserInterface::DynamometerLoaded);
  // Added by HideSummary rather than OnCreate; it may still be waiting for a level-up at this
  // point.
  Manager::OnLevelUp.Remove(this, &UserInterface::ShowLevelProgressAfterTool);
  Manager::Coins().OnValueChange.Unsubscribe(_coinsSubscription);
  Manager::Exp().OnValueChange.Unsubscribe(_expSubscription);
}

void UserInterface::OnStart() {
  // The panels are closed without a fade before StartState opens the ones that fit the stored
  // game.
  for (AlphaAnim* p :
       {loading.Get(), static_cast<AlphaAnim*>(phaseControl.Get()), stageControl.Get(),
        static_cast<AlphaAnim*>(colors.Get()), static_cast<AlphaAnim*>(dynoTest.Get()),
        static_cast<AlphaAnim*>(qualityControl.Get()), static_cast<AlphaAnim*>(rimsShop.Get()),
        static_cast<AlphaAnim*>(colorPopup.Get()), static_cast<AlphaAnim*>(inaccuracy.Get()),
        static_cast<AlphaAnim*>(offers.Get()), static_cast<AlphaAnim*>(summary.Get()),
        static_cast<AlphaAnim*>(toolProgress.Get()), static_cast<AlphaAnim*>(levelProgress.Get()),
        static_cast<AlphaAnim*>(popUp.Get()), rateUs.Get()})
    if (p) p->SetActiveImmediate(false);
  bool firstGame = Manager::GameCount().Value() == 0;
  // An object id of -1 stands for no car chosen.
  bool chosen = Manager::ObjectId().Value() != -1;
  if (firstGame) {
    if (hooks.hideParameters) hooks.hideParameters(true);
    Show(dailyQuestsButon.Get(), false, true);
  } else {
    ADs::Banner::Show();
    if (chosen && hooks.crossPromotion) hooks.crossPromotion(true);
  }
  if (chosen) {
    Show(background.Get(), false, true);
    if (hooks.hideObjectsShop) hooks.hideObjectsShop(true);
  }
  ADs::Banner::Show();
  // The settings button shows at start just for a player who has finished a game and has a car.
  Show(settingsButton.Get(), !firstGame && chosen, true);
  StartState();
}

// The manager loads a stored car at start without OnObjectLoad, so the start state is set here: the car's
// prompt when there is a car (a sale chosen before quitting is carried out first), else the car shop.
void UserInterface::StartState() {
  if (CompletePendingSale()) {
    // The sale's after-panels would ask about a car that is gone: straight to the shop.
    Show(tapToPlay.Get(), false, true);
    Show(background.Get(), true, true);
    ShowObjectsShop();
    return;
  }
  if (CarPresent()) {
    // As a freshly bought car, except that the very first game keeps its upgrade, quest and settings
    // buttons hidden.
    bool firstGame = Manager::GameCount().Value() == 0;
    SetDoneLabels(Texts::Paint);
    ShowTapToPlay(0);
    Show(stageControl.Get(), false, true);
    Show(background.Get(), false, true);
    if (!firstGame && hooks.showParameters) hooks.showParameters();
    for (auto& h : _doneHighlight) h.SetActive(false);
    _started = false;
    if (!firstGame) Show(dailyQuestsButon.Get(), true);
  } else {
    Show(tapToPlay.Get(), false, true);
    Show(background.Get(), true, true);
    ShowObjectsShop();
  }
}

bool UserInterface::CarPresent() const {
  // The stored id alone is not enough: the car object must exist as well before the prompt can
  // invite a touch.
  return Manager::ObjectId().Value() != -1 && Manager::RepairableObject() != nullptr;
}

// ---- every frame ----

void UserInterface::OnUpdate() {
  LogScreens();
  float now = gm::Time::time();
  int coins = Manager::Coins().Value();
  // _coins is the amount on screen, Coins() the real one; while they differ, the label counts for
  // half a second. From 100 to 300, a quarter of a second in, t is 0.5: the label shows 200 and
  // the container is scaled to 1.2.
  if (_coins != coins) {
    float t = gm::Mathf::Clamp01((now - _coinsDelta.tick) * 2);
    _coins = static_cast<int>(gm::Mathf::LerpUnclamped(static_cast<float>(_coinsDelta.initial),
                                                       static_cast<float>(_coinsDelta.target), t));
    // Set from the integer at the end, since a float cannot hold every large whole number and the
    // count might otherwise stop beside the target.
    if (t >= 1) _coins = _coinsDelta.target;
    if (coinsContainer) coinsContainer->SetLocalScale(gm::Vector3(1.4f - 0.4f * t));
    if (coinsLabel) coinsLabel->SetText(N0(_coins));
  }
  int exp = Manager::Exp().Value();
  if (_exp != exp) {
    float t = gm::Mathf::Clamp01((now - _expDelta.tick) * 2);
    _exp = static_cast<int>(gm::Mathf::LerpUnclamped(static_cast<float>(_expDelta.initial),
                                                     static_cast<float>(_expDelta.target), t));
    if (t >= 1) _exp = _expDelta.target;
    if (levelBar) {
      // The bar starts at _white and fades back to its own colour within the same half second.
      gm::Color c = _white, d = _defaultLevelBarColor;
      levelBar->SetColor(
          {c.r + (d.r - c.r) * t, c.g + (d.g - c.g) * t, c.b + (d.b - c.b) * t, c.a + (d.a - c.a) * t});
    }
    // Uses the counted _exp, so the fill and the level number move along with the animation.
    UpdateLevelBar();
  }

  // The done highlight pulses while no fixing is going on; during fixing the stage buttons below
  // pulse instead.
  if (!_doneHighlight.empty() && _doneHighlight[0].Active() && !Manager::Fixing)
    _doneHighlight[0].LerpSize(gm::Mathf::PingPong(now * 3, 1));
  if (stageControl && stageControl->Active() && Manager::Fixing)
    for (size_t i = 0; i < _stageButtons.size(); ++i)
      _stageButtons[i].LerpSize(gm::Mathf::PingPong(2 * now + static_cast<float>(i), 1));

  // The first touch of the car: the prompt never takes the press itself, the touch surface under it does.
  if (Control::Input && tapToPlay && tapToPlay->Active() && CarPresent()) {
    // GameStart runs once per car. FixBegun brings the prompt back without clearing _started, so
    // the touch after it does not start the game again.
    if (!_started) {
      Manager::GameStart();
      _started = true;
    }
    // On the dyno the prompt vanishes without a fade and the countdown takes over; other phases
    // bring up the phase control.
    if (Manager::Phase() == 3) {
      tapToPlay->SetActive(false, true, {});
      if (dynoTest) dynoTest->StartCountdown();
    } else {
      tapToPlay->SetActive(false, false, {});
      Show(phaseControl.Get(), true);
    }
    if (Manager::Phase() == 1) SetDoneLabels(Texts::Done);
    if (Manager::Fixing) Show(stageControl.Get(), true);
    if (hooks.hideParameters) hooks.hideParameters(false);
    if (hooks.crossPromotion) hooks.crossPromotion(false);
    Show(settingsButton.Get(), false);
    Show(dailyQuestsButon.Get(), false);
  }
}

// ---- buttons ----

void UserInterface::Previous() {
  Manager::SetStage(Manager::Stage() - 1);
}

void UserInterface::Next() {
  Manager::SetStage(Manager::Stage() + 1);
}

// The done button's route depends on the phase. In phase 1 quality control goes first where
// available; otherwise the rims shop opens if phase 2 is available and no wheel is chosen yet. The
// remaining cases go straight to the next phase.
void UserInterface::Done() {
  int phase = Manager::Phase();
  if (phase == 1 && Manager::IsQualityControlAvailable()) {
    ShowQualityControl();
    return;
  }
  // Each test alone is enough to skip the rims shop: another phase, a wheel id other than -1, or
  // no phase 2.
  if (phase != 1 || Manager::WheelId().Value() != -1 || !Manager::IsPhaseAvailable(2)) {
    NextPhase();
    return;
  }
  Show(tapToPlay.Get(), false);
  gm::Ref<UserInterface> self(this);
  // The label changes once the panel has faded out, so the text does not switch under the player's
  // eyes.
  Show(phaseControl.Get(), false, false, [self] {
    if (self) self->SetDoneLabels(Texts::Done);
  });
  Show(stageControl.Get(), false);
  Show(static_cast<AlphaAnim*>(colors.Get()), false);
  if (rimsShop) rimsShop->Show();
  Services::ShowInterstitial(Interstitial::Placement::RimsShop);
}

void UserInterface::ShowQualityControl() {
  Show(phaseControl.Get(), false);
  Show(stageControl.Get(), false);
  Show(static_cast<AlphaAnim*>(colors.Get()), false);
  gm::Ref<UserInterface> self(this);
  // Without a quality control panel the result follows at once, so the car still moves on to the
  // inaccuracy step.
  if (qualityControl)
    qualityControl->Show([self] {
      if (self) self->QualityControlCompleted();
    });
  else
    QualityControlCompleted();
}

void UserInterface::QualityControlCompleted() {
  Manager::ShowInaccuracy();
  Show(qualityControl.Get(), false);
  if (inaccuracy) inaccuracy->Show();
}

void UserInterface::NextPhase() {
  Manager::SetPhase(Manager::Phase() + 1);
  // Read back from the manager, so the branches below follow the phase it holds after the change.
  int phase = Manager::Phase();
  // Phase 4 just takes the prompt away here; clearing the work panels and opening the summary is
  // GameCompleted's part.
  if (phase == 4) {
    Show(tapToPlay.Get(), false);
    return;
  }
  // Phase 3 gets its prompt from DynamometerLoaded instead, once the room is there and at a raised
  // position.
  if (phase != 3) ShowTapToPlay(0);
  gm::Ref<UserInterface> self(this);
  Show(phaseControl.Get(), false, false, [self] {
    if (self) self->SetDoneLabels(Texts::Done);
  });
  Show(stageControl.Get(), false);
  if (phase == 1) {
    if (colors) colors->Show();
  } else {
    Show(static_cast<AlphaAnim*>(colors.Get()), false);
  }
  // The highlight stays on into the new phase while the manager is fixing and goes off otherwise.
  for (auto& h : _doneHighlight) h.SetActive(Manager::Fixing);
  Services::ShowInterstitial(Interstitial::Placement::Between);
}

// Places the prompt and fades it in. A positive up is used as given, in canvas units; otherwise an
// active banner lifts the prompt by a tenth of the screen height. Starting from the kept position
// stops repeated calls from pushing it higher and higher.
void UserInterface::ShowTapToPlay(float up) {
  if (!tapToPlay) return;
  if (auto* rt = tapToPlay->rectTransform()) {
    gm::Vector2 at = _tapToPlayPosition;
    if (up > 0) {
      at.y += up;
    } else if (ADs::Banner::IsActive()) {
      gm::Engine* e = gm::Engine::Current();
      gm::Canvas* canvas = tapToPlay->sceneObject().GetComponentInParent<gm::Canvas>();
      float scale = canvas ? canvas->scaleFactor() : 1;
      // Screen pixels are divided by the canvas scale to get canvas units: a height of 1920 at
      // scale 1.5 gives 192 / 1.5 = 128. A scale of 0 or less counts as 1.
      at.y += (e ? static_cast<float>(e->screenHeight()) : 0) * 0.1f / (scale > 0 ? scale : 1);
    }
    rt->SetAnchoredPosition(at);
  }
  tapToPlay->SetActive(true, false, {});
}

void UserInterface::SetDoneLabels(const char* text) {
  for (auto& l : doneLabels)
    if (l) l->SetText(text);
}

// The blockers are the opposite of touch: they are switched on to stop it and off to allow it.
void UserInterface::SetTouchActive(bool active) {
  for (auto& b : touchBlockers)
    if (b) b->SetActive(!active);
}

// Finds the first threshold above _exp and fills the bar over the stretch leading to it. With
// thresholds 100 and 300 and 150 points, i is 1 and the stretch runs from 100 to 300: the fill is
// 0.25 and the label reads LEVEL 2. Reaching a threshold exactly already counts as the next level.
void UserInterface::UpdateLevelBar() {
  const std::vector<int>& t = ExpThresholds();
  if (t.empty()) return;
  size_t i = 0;
  while (i < t.size() && _exp >= t[i]) ++i;
  // Past the last threshold the index stays on the last entry, and the clamp below keeps the bar
  // full: with 100 and 300, 400 points still show LEVEL 2.
  if (i >= t.size()) i = t.size() - 1;
  float lower = i == 0 ? 0.0f : static_cast<float>(t[i - 1]);
  float span = static_cast<float>(t[i]) - lower;
  // Two equal thresholds leave no stretch to divide by, so the bar is simply full.
  float fill = span > 0 ? gm::Mathf::Clamp01((static_cast<float>(_exp) - lower) / span) : 1.0f;
  if (levelBar) levelBar->SetFillAmount(fill);
  int level = static_cast<int>(i) + 1;
  if (_level != level) {
    _level = level;
    if (levelLabel) levelLabel->SetText("LEVEL " + std::to_string(level));
  }
}

void UserInterface::CoinsChanged(int value) {
  // Starts from the amount on screen, so a change in the middle of a count goes on from there
  // without a jump.
  _coinsDelta.Set(_coins, value);
}

void UserInterface::ExpChanged(int value) {
  _expDelta.Set(_exp, value);
}

// ---- events ----

void UserInterface::PhaseCompleted(int) {
  Show(stageControl.Get(), true);
  for (auto& h : _doneHighlight) h.SetActive(true);
}

void UserInterface::PhaseChanged(int phase) {
  if (phase == 3) Show(phaseControl.Get(), false);
}

void UserInterface::GameCompleted(float precision, int power) {
  Show(phaseControl.Get(), false);
  Show(stageControl.Get(), false);
  Show(static_cast<AlphaAnim*>(colors.Get()), false);
  Show(background.Get(), true);
  // OnUpdate of the summary moves the camera from here on; HideSummary ends the preview.
  if (auto* cam = Manager::Camera()) cam->SetPreview(true);
  gm::Ref<UserInterface> self(this);
  if (summary)
    summary->Show(precision, power, [self] {
      if (self) self->SummaryCompleted();
    });
}

void UserInterface::SummaryCompleted() {
  // Held as its own Ref, because the offers may finish after the summary is gone.
  gm::Ref<Gearmend::Summary> s = summary;
  if (offers)
    offers->Show([s] {
      if (s) s->SetRewardButtons();
    });
  else if (s)
    s->SetRewardButtons();
}

void UserInterface::ObjectLoaded() {
  SetDoneLabels(Texts::Paint);
  // The event can also arrive without a usable car; then no prompt is shown.
  if (CarPresent()) ShowTapToPlay(0);
  Show(stageControl.Get(), false);
  Show(background.Get(), false);
  if (hooks.showParameters) hooks.showParameters();
  if (hooks.hideObjectsShop) hooks.hideObjectsShop(false);
  for (auto& h : _doneHighlight) h.SetActive(false);
  // Both flags belong to one car, so a new car starts with neither a begun game nor a running
  // sale.
  _started = false;
  _selling = false;
  if (hooks.crossPromotion) hooks.crossPromotion(true);
  ADs::Banner::Show();
  Show(settingsButton.Get(), true);
  Show(dailyQuestsButon.Get(), true);
}

// Nothing here gives touch back: HideSummary does that once the sale moves on.
void UserInterface::TouchBlocked() {
  SetTouchActive(false);
}

void UserInterface::FixBegun() {
  SetDoneLabels(Texts::Paint);
  ShowTapToPlay(0);
  for (auto& h : _doneHighlight) {
    h.SetActive(true);
    // The pulse in OnUpdate stops during fixing and would leave the highlight at whatever size it
    // had, so it is put back to its own.
    h.SetSize(1);
  }
}

void UserInterface::DynamometerLoaded() {
  ShowTapToPlay(kDynoPromptUp);
  Show(static_cast<AlphaAnim*>(dynoTest.Get()), true);
}

// ---- the sale and after ----

void UserInterface::Sell(gm::RectTransform* source, bool multiplied) {
  if (_selling) return;  // one sale per car, however many taps reach here
  _selling = true;
  // Blocked while the coins fly; HideSummary allows touch again.
  SetTouchActive(false);
  _multiplied = multiplied;
  // Kept until the sale is done: quitting during the coins' flight still completes it at the next start.
  const Reward& r = Manager::Reward();
  // The reward is written out in full with the car's id, so the next start can tell whether the
  // record belongs to the car in the garage and pay the same amounts.
  gm::Json pending = {{"object_id", Manager::ObjectId().Value()},
                      {"multiplied", multiplied},
                      {"offers", {r.offers[0], r.offers[1], r.offers[2]}},
                      {"exp", r.exp},
                      {"multiplier", r.multiplier},
                      {"id", r.id}};
  gm::PreferenceStore::Instance().SetString(PendingSaleKey, pending.dump());
  if (coinsAnimation) coinsAnimation->Show(source, multiplied ? 10 : 5);
  gm::Ref<UserInterface> self(this);
  // The call is tied to this interface as its target, and the Ref is tested as well before the
  // summary is hidden.
  gm::Tweens::DelayedCall(kSaleDelay, [self] {
    if (self) self->HideSummary();
  })->SetTarget(this);
}

// Carries out a sale that was stored but not finished, and returns true if it did. A record that
// is damaged or belongs to another car is deleted, and the start goes on as usual.
bool UserInterface::CompletePendingSale() {
  auto& store = gm::PreferenceStore::Instance();
  if (!store.HasKey(PendingSaleKey)) return false;
  // With exceptions off, unreadable text gives a value that is not an object, and the check below
  // turns it down.
  gm::Json p = gm::Json::parse(store.GetString(PendingSaleKey), nullptr, false);
  // The object test comes first because value() needs one. The default of -2 keeps a record
  // without an id from matching -1, which means no car.
  bool valid = p.is_object() && p.value("object_id", -2) == Manager::ObjectId().Value() &&
               p.contains("offers") && p["offers"].is_array() && p["offers"].size() == 3 &&
               p.value("id", -1) >= 0 && p.value("id", -1) <= 2;
  if (!valid || !Manager::ObjectData()) {
    // Also the trace of a sale that went through just before the game quit: the car is gone.
    gm::Console::Warning("Interface: a stored sale does not match the car in the garage; it is dropped");
    store.DeleteKey(PendingSaleKey);
    return false;
  }
  // The stored amounts go back into the manager's reward before SellObject is called, as a fresh
  // start does not have them.
  Reward& r = Manager::Reward();
  // An offer that is not a whole number counts as 0 and does not spoil the rest of the sale.
  for (size_t i = 0; i < 3; ++i)
    r.offers[i] = p["offers"][i].is_number_integer() ? p["offers"][i].get<int>() : 0;
  r.exp = p.value("exp", 0);
  r.multiplier = p.value("multiplier", 3);
  r.id = p.value("id", 0);
  gm::PreferenceStore::Transaction sale;  // the record goes with the sale, never before it
  Manager::SellObject(p.value("multiplied", false));
  store.DeleteKey(PendingSaleKey);
  return true;
}

// Ends the summary and picks what follows it. Up to 3 tools the tool panel comes next, with the
// level panel held ready behind it; with more, the level panel opens directly, or the shop if the
// last level is reached.
void UserInterface::HideSummary() {
  SetTouchActive(true);
  if (auto* cam = Manager::Camera()) cam->SetPreview(false);
  gm::Ref<UserInterface> self(this);
  // The next panel is chosen first: the tool panel counts the games before the sale adds this one.
  Show(summary.Get(), false, false, [self] {
    if (self) self->OnSummaryHide();
  });
  ADs::Banner::Show();
  const std::vector<int>& t = ExpThresholds();
  int lastIndex = static_cast<int>(t.size()) - 1;
  if (Manager::ToolCount().Value() > 3) {
    // With no thresholds lastIndex is -1, so any level from 0 up leads to the shop as well.
    if (Manager::Level() >= lastIndex) {
      ShowObjectsShop();
    } else {
      // The level panel is opened right here, so a leftover subscription must not bring it up a
      // second time.
      Manager::OnLevelUp.Remove(this, &UserInterface::ShowLevelProgressAfterTool);
      if (levelProgress) levelProgress->Show(true);
    }
  } else {
    if (toolProgress) toolProgress->Show();
    // The hidden level panel is set up while the experience from this sale is not yet added, so it
    // can later start from the old state.
    if (Manager::Level() < lastIndex && levelProgress) {
      levelProgress->SetLevel();
      levelProgress->UpdateFill(true);
    }
    // Removed before it is added, so a level-up during this sale sets the flag through one
    // subscription.
    Manager::OnLevelUp.Remove(this, &UserInterface::ShowLevelProgressAfterTool);
    if (Manager::Level() < lastIndex)
      Manager::OnLevelUp.Add(this, &UserInterface::ShowLevelProgressAfterTool);
  }
}

void UserInterface::OnSummaryHide() {
  auto& store = gm::PreferenceStore::Instance();
  // The key marks a sale still to be done. Testing it makes a second call harmless: the car is not
  // sold and paid for twice.
  if (!store.HasKey(PendingSaleKey)) return;  // done already
  _selling = false;
  // Lives until the function returns, so it spans both the sale and the deletion of the key.
  gm::PreferenceStore::Transaction sale;  // the record goes with the sale, never before it
  Manager::SellObject(_multiplied);
  store.DeleteKey(PendingSaleKey);
}

void UserInterface::ShowLevelProgressAfterTool() {
  // Takes itself off the event, so further level-ups do not call it until HideSummary subscribes
  // again.
  Manager::OnLevelUp.Remove(this, &UserInterface::ShowLevelProgressAfterTool);
  _showLevelProgressAfterTool = true;
}

// Decides what follows the progress panels. If a level-up was noted during the sale, the level
// panel opens and the flag is cleared; the next call then finds it cleared and goes on to the
// shop, with the rating prompt in between if something was unlocked.
void UserInterface::ConfirmProgress(bool unlockedSomething) {
  Show(toolProgress.Get(), false);
  Show(levelProgress.Get(), false);
  if (_showLevelProgressAfterTool) {
    if (levelProgress) {
      // Shown first and then raised, so the player sees the bar prepared in HideSummary move up.
      levelProgress->Show(false);
      levelProgress->LevelUp();
    }
    _showLevelProgressAfterTool = false;
    return;
  }
  gm::Ref<UserInterface> self(this);
  // The shop opens from the prompt's callback, so the two do not appear on top of each other.
  if (unlockedSomething && hooks.showRateUs)
    hooks.showRateUs([self] {
      if (self) self->ShowObjectsShop();
    });
  else
    ShowObjectsShop();
}

// Opens the shop through the hook if one is set, otherwise by fading in the plain panel. Either
// way the interstitial is handed over as the callback, so asking for it is left to whoever brings
// up the shop.
void UserInterface::ShowObjectsShop() {
  gm::Ref<UserInterface> self(this);
  auto done = [self] {
    if (self) self->GameOverInterstitial();
  };
  if (hooks.showObjectsShop)
    hooks.showObjectsShop(done);
  else
    Show(objectsShop.Get(), true, false, done);
}

void UserInterface::GameOverInterstitial() {
  Services::ShowInterstitial(Interstitial::Placement::GameOver);
}

}  // namespace Gearmend
