/*
 * Watches the held pointer frame by frame, turns the screen corners it passes into codes, and
 * opens or closes a panel of test buttons when the latest codes equal the parsed unlock sequence.
 * OnCreate settles on one instance, OnStart parses the sequence and measures the corner zones, and
 * OnUpdate then drives the rest: zone refresh, tracking, drawing. Draw hands a clicked button to
 * Press by its label, so the label is the key between the table and the actions. The open or
 * closed state lives in hidden_ alone.
 */
#include "kit/plinth/TesterGUI.h"

#include <cctype>
#include <regex>
#include <stdexcept>
#include <utility>

#include "kit/halvix/core/Core.h"
#include "kit/plinth/IFirebaseCrashlyticsService.h"
#include "kit/plinth/IFirebaseService.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "kit/plinth/RevenueAnalytics.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/input/Input.h"
#include "platform/render/ImmediateGui.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/MediationSdk.h"

namespace Tarnwick {

namespace {
gm::Ref<TesterGUI> instance;
const bool registered = gm::StaticRegistry::Register([] { instance = nullptr; });

// The search resumes after the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, since it would match at every position and the text would keep
// growing.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Zero without an engine, so callers get an empty screen and not a null access.
int ScreenWidth() {
  gm::Engine* e = gm::Engine::Current();
  return e ? e->screenWidth() : 0;
}
int ScreenHeight() {
  gm::Engine* e = gm::Engine::Current();
  return e ? e->screenHeight() : 0;
}
}  // namespace

// Each label must have a branch of the same text in Press, or its button does nothing.
const std::vector<TesterGUI::PanelButton>& TesterGUI::Buttons() {
  static const std::vector<PanelButton> buttons = {{"Show Video", 0.0f, 0.0f},
                                                   {"Show Interstitial", 0.2f, 0.0f},
                                                   {"Show Banner", 0.4f, 0.0f},
                                                   {"Hide Banner", 0.6f, 0.0f},
                                                   {"Exit Tester Mode", 0.8f, 0.0f},
                                                   {"Firebase Log Event", 0.0f, 0.1f},
                                                   {"Firebase Fetch RemoteConfig", 0.2f, 0.1f},
                                                   {"CRASH TEST", 0.8f, 0.1f},
                                                   {"IronSource integration test", 0.0f, 0.2f}};
  return buttons;
}

// Works on a copy in one fixed form: "ul;dr" becomes "UL;DR;", then "TL;BR;", and gives {"TL",
// "BR"}. The closing ';' is added first because the pattern expects one after every code.
std::vector<std::string> TesterGUI::ParseSequence(std::string sequence, std::string* error) {
  if (sequence.empty() || sequence.back() != ';') sequence += ';';
  for (char& c : sequence) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ReplaceAll(sequence, "UL", "TL");
  ReplaceAll(sequence, "DL", "BL");
  ReplaceAll(sequence, "DR", "BR");
  ReplaceAll(sequence, "UR", "TR");
  static const std::regex pattern("(TL;|TR;|BL;|BR;)+");
  std::smatch match;
  // Text without a single known code ends here too, not only an empty one: "" has become ";" and
  // "abc" has become "ABC;".
  if (!std::regex_search(sequence, match, pattern)) {
    if (error) *error = EmptySequence;
    return {};
  }
  // The run of codes must cover the whole text. "TL;XX;TR;" matches only its first 3 of 9
  // characters and is refused.
  if (match.position(0) != 0 || static_cast<size_t>(match.length(0)) != sequence.size()) {
    if (error) *error = InvalidSequence;
    return {};
  }
  // Without the last ';' the split below does not end in an empty code.
  sequence.pop_back();
  std::vector<std::string> codes;
  for (size_t start = 0;;) {
    size_t end = sequence.find(';', start);
    // For the last code end is npos, and substr cuts the too large count to the rest of the text.
    codes.push_back(sequence.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return codes;
}

const char* TesterGUI::Code(ScreenCorner corner) {
  switch (corner) {
    case ScreenCorner::TopLeft:
      return TopLeft;
    case ScreenCorner::BottomLeft:
      return BottomLeft;
    case ScreenCorner::TopRight:
      return TopRight;
    case ScreenCorner::BottomRight:
      return BottomRight;
    // None has no code; Track does not record it.
    default:
      return "";
  }
}

TesterGUI* TesterGUI::Instance() {
  (void)registered;
  return instance.Get();
}

// The first instance wins. A later one marks itself before asking for its object's destruction, so
// that OnStart and OnUpdate do nothing if they still run on it.
void TesterGUI::OnCreate() {
  if (instance && instance.Get() != this) {
    duplicate_ = true;
    gm::SceneObject::Destroy(&sceneObject());
    return;
  }
  instance = gm::Ref<TesterGUI>(this);
  landscape_ = ScreenWidth() > ScreenHeight();
  // Under the facade it already survives scene loads; on its own it must be kept.
  if (!sceneObject().transform().parent()) gm::SceneManager::KeepAcrossLoads(&sceneObject());
}

void TesterGUI::OnStart() {
  if (duplicate_) return;
  std::string error;
  // Sequence is read only here, so a change made after the start has no effect. After an error the
  // array stays empty and no stroke can open the panel, though Show still does.
  sequenceArray_ = ParseSequence(Sequence, &error);
  if (!error.empty()) gm::Console::Error(error);
  ComputeZones();
}

// Stores the inner corner point of each zone, in pixels from the bottom left. With 1000 x 500 and
// CornerSize 0.2, vTopLeft_ is (200, 400) and vBottomRight_ is (800, 100). The size used is kept
// too, for OnUpdate to compare with.
void TesterGUI::ComputeZones() {
  const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
  const float c = CornerSize;
  vTopLeft_ = {c * w, (1 - c) * h};
  vBottomLeft_ = {c * w, c * h};
  vTopRight_ = {(1 - c) * w, (1 - c) * h};
  vBottomRight_ = {(1 - c) * w, c * h};
  zonesWidth_ = ScreenWidth();
  zonesHeight_ = ScreenHeight();
}

// recomputing_ keeps OnUpdate from starting another run while this one waits; until it finishes,
// CornerAt still answers with the old zones.
gm::Routine TesterGUI::RecomputeZones() {
  recomputing_ = true;
  // The new size settles over a frame or two.
  co_await gm::EndOfFrame();
  co_await gm::NextFrame();
  co_await gm::EndOfFrame();
  landscape_ = ScreenWidth() > ScreenHeight();
  // Reads the size after the waits, so a further change during them is either included here or
  // noticed by the next OnUpdate.
  ComputeZones();
  recomputing_ = false;
}

// Edges belong to the zones. If CornerSize is 0.5 or more the zones meet or overlap, and the first
// test that fits decides, top left before the others.
TesterGUI::ScreenCorner TesterGUI::CornerAt(gm::Vector2 p) const {
  if (p.x <= vTopLeft_.x && p.y >= vTopLeft_.y) return ScreenCorner::TopLeft;
  if (p.x <= vBottomLeft_.x && p.y <= vBottomLeft_.y) return ScreenCorner::BottomLeft;
  if (p.x >= vTopRight_.x && p.y >= vTopRight_.y) return ScreenCorner::TopRight;
  if (p.x >= vBottomRight_.x && p.y <= vBottomRight_.y) return ScreenCorner::BottomRight;
  return ScreenCorner::None;
}

void TesterGUI::OnUpdate() {
  if (duplicate_) return;
  // Switched off, the component closes an open panel and ignores strokes as well.
  if (!EnableGUI) {
    if (!hidden_) Hide();
    return;
  }
  // Any change of size counts, not only a turn of the device: a resized window moves the corners too.
  const bool turned = (ScreenWidth() > ScreenHeight()) != landscape_;
  if (!recomputing_ && (turned || ScreenWidth() != zonesWidth_ || ScreenHeight() != zonesHeight_))
    StartRoutine(RecomputeZones());
  // A press starts a stroke; the held pointer draws it.
  if (gm::Input::GetPointerDown()) ResetTracking();
  // Runs after the reset, so the corner under the press counts as the first of the new stroke, and
  // before Draw, so a stroke that opens the panel shows it in the same frame.
  if (gm::Input::GetPointer()) Track(gm::Input::pointerPosition());
  if (!hidden_) Draw();
}

void TesterGUI::OnDisable() {
  if (!hidden_) Hide();
}

// Records a corner on entry only; resting in it adds nothing. The space between corners counts as
// None, so leaving the top left and coming back gives "TL" twice.
void TesterGUI::Track(gm::Vector2 position) {
  ScreenCorner corner = CornerAt(position);
  if (corner == lastCorner_) return;
  if (corner != ScreenCorner::None) inputSequence_.push_back(Code(corner));
  // Must precede TestSequence, whose reset on a match would otherwise be overwritten.
  lastCorner_ = corner;
  TestSequence();
}

void TesterGUI::ResetTracking() {
  inputSequence_.clear();
  lastCorner_ = ScreenCorner::None;
}

void TesterGUI::TestSequence() {
  // Without this check the trimming below would empty the input, and two empty lists would count
  // as a match.
  if (sequenceArray_.empty()) return;
  while (inputSequence_.size() > sequenceArray_.size()) inputSequence_.erase(inputSequence_.begin());
  // Only the newest codes are compared, so extra corners at the beginning do no harm: BR, TL, TR,
  // BL, BR, TL drops its first BR and matches the default sequence.
  if (inputSequence_ != sequenceArray_) return;
  ResetTracking();
  if (hidden_)
    Show();
  else
    Hide();
}

void TesterGUI::Show() {
  hidden_ = false;
  SubscribeTrace();
}

// Leaves the trace subscriptions in place, so events are still logged while the panel is closed.
void TesterGUI::Hide() {
  hidden_ = true;
}

// Subscribes once however often the panel opens; a second subscription would log each event twice.
void TesterGUI::SubscribeTrace() {
  if (initialized_) return;
  initialized_ = true;
  const std::pair<gm::Event<>*, const char*> trace[] = {
      {&Plinth::VideoSuccessEvent, "TestPlinth :: VideoSuccessEvent"},
      {&Plinth::VideoFailEvent, "TestPlinth :: VideoFailEvent"},
      {&Plinth::VideoCancelEvent, "TestPlinth :: VideoCancelEvent"},
      {&Plinth::VideoDisplayEvent, "TestPlinth :: VideoDisplayEvent"},
      {&Plinth::VideoClickEvent, "TestPlinth :: VideoClickEvent"},
      {&Plinth::InterstitialCloseEvent, "TestPlinth :: InterstitialCloseEvent"},
      {&Plinth::InterstitialDisplayEvent, "TestPlinth :: InterstitialDisplayEvent"},
      {&Plinth::InterstitialClickEvent, "TestPlinth :: InterstitialClickEvent"},
      {&Plinth::InterstitialFailEvent, "TestPlinth :: InterstitialFailEvent"},
      {&Plinth::BannerDisplayEvent, "TestPlinth :: BannerDisplayEvent"},
      {&Plinth::LoginInGCSuccessfullEvent, "TestPlinth :: LoginInGCSuccessfullEvent event"},
      {&Plinth::LoginInGCFailEvent, "TestPlinth :: LoginInGCFailEvent event"}};
  // The handler keeps only the pointer to the line, which stays valid after the table is gone
  // because the lines are string literals.
  for (const auto& [event, line] : trace) event->Subscribe([line] { gm::Console::Info(line); }, this);
}

void TesterGUI::Draw() {
  gm::ImmediateGui& gui = gm::ImmediateGui::Get();
  if (!gui.Drawing()) return;
  const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
  // Shares become pixels here: at 1000 x 500 "CRASH TEST" lies at (800, 50) and is 200 x 50. A
  // click on "Exit Tester Mode" does not stop the loop, so the panel disappears from the next
  // frame on.
  for (const PanelButton& b : Buttons())
    if (gui.Button(b.label, b.x * w, b.y * h, 0.2f * w, 0.1f * h)) Press(b.label);
}

bool TesterGUI::Press(const std::string& label) {
  if (label == "Show Video") {
    Plinth::ShowRewarded(RewardedPlacement);
  } else if (label == "Show Interstitial") {
    Plinth::ShowInterstitial(RewardedPlacement);
  } else if (label == "Show Banner") {
    Plinth::ShowBanner();
  } else if (label == "Hide Banner") {
    Plinth::HideBanner();
  } else if (label == "Exit Tester Mode") {
    Hide();
  } else if (label == "Firebase Log Event") {
    if (Halvix::Core::GetService<Halvix::Firebase::IFirebaseService>())
      RevenueAnalytics::LogEvent("testEvent", {{"keyA", 1.0f}, {"keyB", std::string("val2")}, {"keyC", 15}});
  } else if (label == "Firebase Fetch RemoteConfig") {
    if (auto remote = RemoteConfigLink::Get()) remote->FetchRemoteConfig();
  } else if (label == "CRASH TEST") {
    // A recorded, non-fatal test exception: the game goes on.
    if (auto crash = Halvix::Core::GetService<Halvix::Firebase::IFirebaseCrashlyticsService>())
      crash->LogException(std::runtime_error("TesterGUI :: CRASH TEST"));
    gm::Console::Error("TesterGUI :: CRASH TEST :: a test exception was recorded");
  } else if (label == "IronSource integration test") {
    gm::MediationSdk::Get().ValidateIntegration();
  } else {
    return false;
  }
  // True means that the label is known; an action whose service is absent is skipped and still
  // ends here.
  return true;
}

}  // namespace Tarnwick
