#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vectors.h"

namespace Tarnwick {

// A hidden panel of test buttons for the people who check a build's ads and analytics. It opens and closes
// when the pointer draws the unlock sequence of screen corners in one stroke; open, it draws its buttons in
// the window (nothing headless, where the stroke still opens and closes it) and traces the facade's ad
// events in the log. Positions are screen pixels with the origin at the bottom left, as the input reports
// them; the buttons are placed from the top left, as the window draws.
class TesterGUI : public gm::Component {
 public:
  enum class ScreenCorner { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3, None = 4 };
  static constexpr const char* TopLeft = "TL";
  static constexpr const char* TopRight = "TR";
  static constexpr const char* BottomLeft = "BL";
  static constexpr const char* BottomRight = "BR";
  // The built-in unlock sequence: a "Z" through the corners and back to the start.
  static constexpr const char* DefaultSequence = "TL;TR;BL;BR;TL";
  static constexpr const char* EmptySequence = "Sequence is empty! You must enter a sequence!";
  static constexpr const char* InvalidSequence =
      "Sequence is invalid. Not possible to unlock screen with this sequence.";
  static constexpr const char* RewardedPlacement = "DefaultRewardedVideo";

  struct PanelButton {
    const char* label;
    float x, y;  // top-left corner as shares of the screen's width and height (origin top left)
  };
  // The panel: each button 0.2 of the width by 0.1 of the height.
  static const std::vector<PanelButton>& Buttons();

  // Editor settings.
  bool EnableGUI = true;
  std::string Sequence = DefaultSequence;
  float CornerSize = 0.2f;
  std::string helpDocUrl = "docs/automation.md#the-tester-overlay";

  // The unlock codes of a sequence text (aliases and case folded); empty with the error line in error when
  // it cannot unlock anything.
  static std::vector<std::string> ParseSequence(std::string sequence, std::string* error = nullptr);
  static const char* Code(ScreenCorner corner);

  static TesterGUI* Instance();
  bool Hidden() const { return hidden_; }
  ScreenCorner CornerAt(gm::Vector2 position) const;
  const std::vector<std::string>& sequenceArray() const { return sequenceArray_; }
  const std::vector<std::string>& inputSequence() const { return inputSequence_; }
  ScreenCorner lastCorner() const { return lastCorner_; }
  gm::Vector2 vTopLeft() const { return vTopLeft_; }
  gm::Vector2 vBottomRight() const { return vBottomRight_; }
  bool traceSubscribed() const { return initialized_; }

  // Runs a panel button's action as a click would (false for a label the panel does not have); headless
  // runs and tests press the panel this way.
  bool Press(const std::string& label);
  void Show();
  void Hide();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void ComputeZones();
  gm::Routine RecomputeZones();
  void Track(gm::Vector2 position);
  void ResetTracking();
  void TestSequence();
  void SubscribeTrace();
  void Draw();

  gm::Vector2 vTopLeft_, vBottomLeft_, vTopRight_, vBottomRight_;
  ScreenCorner lastCorner_ = ScreenCorner::None;
  bool hidden_ = true;
  bool landscape_ = false;  // the orientation last seen
  int zonesWidth_ = 0, zonesHeight_ = 0;
  bool recomputing_ = false;
  std::vector<std::string> sequenceArray_, inputSequence_;
  bool initialized_ = false;
  bool duplicate_ = false;
};

}  // namespace Tarnwick
