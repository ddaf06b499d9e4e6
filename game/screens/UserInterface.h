#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/core/AdPanels.h"
#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"

namespace gm {
class Image;
class Label;
class RectTransform;
}  // namespace gm

namespace Gearmend {

class AlphaAnim;
class ColorPopup;
class Colors;
class DynoTest;
class Inaccuracy;
class LevelProgress;
class Offers;
class PhaseControl;
class PopUp;
class QualityControl;
class RewardAnimation;
class RimsShop;
class Summary;
class ToolProgress;

// The heads-up display: owns every panel of the game and drives the flow of screens through a car, from
// the tap-to-play prompt over the phases, quality control, the summary and offers to the after-sale panels
// and the car shop. It animates the coin counter and the level bar. Panels of screens built elsewhere
// (upgrades, car shop, rating, cross-promotion) are reached through the hooks their builders set; a
// missing panel is skipped.
class UserInterface : public BaseObject, public AdPanels {
 public:
  struct Texts {
    static constexpr const char* Paint = "PAINT";
    static constexpr const char* Done = "DONE";
  };

  // A scaled element: its default scale taken at construction.
  class ObjectContainer {
   public:
    explicit ObjectContainer(gm::SceneObject* object);
    bool Active() const;
    void SetActive(bool active);
    void SetSize(float value);
    // Between 1.0 and 1.2 times the default as value goes 0..1.
    void LerpSize(float value);
    gm::SceneObject* object() const { return _object.Get(); }

   private:
    gm::Ref<gm::SceneObject> _object;
    gm::Vector3 _defaultScale{1, 1, 1};
  };

  // A running count on the coin counter or the level bar.
  struct Delta {
    float tick = 0;
    int initial = 0, target = 0;
    void Set(int initialValue, int targetValue);
  };

  // What other screens provide; set by their builders (tests set them to watch the flow).
  struct Hooks {
    std::function<void()> showParameters;
    std::function<void(bool immediate)> hideParameters;
    std::function<void(std::function<void()> onComplete)> showObjectsShop;
    std::function<void(bool immediate)> hideObjectsShop;
    std::function<void(std::function<void()> onHide)> showRateUs;
    std::function<void(bool show)> crossPromotion;
  };

  // Scene-set references.
  std::vector<gm::Ref<gm::SceneObject>> touchBlockers;
  std::vector<gm::Ref<gm::SceneObject>> stageButtons;
  std::vector<gm::Ref<gm::Label>> doneLabels;
  gm::Ref<gm::SceneObject> doneHighlight;
  gm::Ref<gm::Transform> coinsContainer;
  gm::Ref<gm::Label> coinsLabel;
  gm::Ref<gm::Image> levelBar;
  gm::Ref<gm::Label> levelLabel;

  gm::Ref<AlphaAnim> loading, tapToPlay, stageControl, background, settingsButton, dailyQuestsButon;
  gm::Ref<PhaseControl> phaseControl;
  gm::Ref<AlphaAnim> parameters, objectsShop, rateUs;
  gm::Ref<Gearmend::Colors> colors;
  gm::Ref<Gearmend::ColorPopup> colorPopup;
  gm::Ref<Gearmend::RimsShop> rimsShop;
  gm::Ref<Gearmend::DynoTest> dynoTest;
  gm::Ref<Gearmend::QualityControl> qualityControl;
  gm::Ref<Gearmend::Inaccuracy> inaccuracy;
  gm::Ref<Gearmend::Summary> summary;
  gm::Ref<Gearmend::Offers> offers;
  gm::Ref<Gearmend::ToolProgress> toolProgress;
  gm::Ref<Gearmend::LevelProgress> levelProgress;
  gm::Ref<Gearmend::PopUp> popUp;
  gm::Ref<Gearmend::RewardAnimation> coinsAnimation;
  Hooks hooks;

  // The scene's interface, or null.
  static UserInterface* Find();

  // Buttons.
  void Previous();
  void Next();
  void Done();
  void NextPhase();
  void Sell(gm::RectTransform* source, bool multiplied);
  void ConfirmProgress(bool unlockedSomething);
  void ShowObjectsShop();
  void SetTouchActive(bool active);
  void SetDoneLabels(const char* text);
  void ShowQualityControl();
  void UpdateLevelBar();
  static const std::vector<int>& ExpThresholds();

  // The values on display and the flow's state (for tests and the report).
  int shownCoins() const { return _coins; }
  int shownExp() const { return _exp; }
  int shownLevel() const { return _level; }
  bool started() const { return _started; }
  bool multiplied() const { return _multiplied; }
  bool saleRunning() const { return _selling; }

  // The loading panel and the pop-up, for the ad bridge.
  void ShowLoading(std::function<void()> appeared) override;
  void HideLoading() override;
  void ShowPopUp(const std::string& title, const std::string& message, const std::string& button) override;

  // The panels shown so far in this run, by name, in the order they appeared (the run report's "screens").
  static const std::vector<std::string>& ScreensShown();

  // Completes a sale chosen before the game quit (the sale runs a moment after the tap); true when one was
  // pending and has been carried out.
  static bool CompletePendingSale();
  // The preference that keeps a chosen sale until it is done.
  static constexpr const char* PendingSaleKey = "pending_sale";

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void QualityControlCompleted();
  void SummaryCompleted();
  void HideSummary();
  void OnSummaryHide();
  void ShowLevelProgressAfterTool();
  void GameOverInterstitial();
  void ShowTapToPlay(float up);
  bool CarPresent() const;
  void ObjectLoaded();
  void StartState();

  void PhaseCompleted(int phase);
  void PhaseChanged(int phase);
  void GameCompleted(float precision, int power);
  void TouchBlocked();
  void FixBegun();
  void DynamometerLoaded();
  void LogScreens();
  void CoinsChanged(int value);
  void ExpChanged(int value);

  std::vector<ObjectContainer> _stageButtons;
  std::vector<ObjectContainer> _doneHighlight;
  Delta _coinsDelta, _expDelta;
  gm::Color _white{1, 1, 1, 1};
  gm::Color _defaultLevelBarColor{1, 1, 1, 1};
  gm::Vector2 _tapToPlayPosition{0, 0};
  int _coins = 0, _exp = 0, _level = 0;
  bool _multiplied = false, _started = false, _showLevelProgressAfterTool = false;
  bool _selling = false;
  std::vector<std::pair<gm::Ref<AlphaAnim>, bool>> _screens;  // each panel and whether it was shown
  uint64_t _coinsSubscription = 0, _expSubscription = 0;
};

}  // namespace Gearmend
