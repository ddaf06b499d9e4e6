#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Gearmend {

class AdPanels;

// The outcome of a rewarded video; only Success grants the reward.
enum class VideoResult { Success = 0, Fail = 1 };

// The game's rewarded-video placements and the ads kit's names for them (indexed by the enumerator).
struct Video {
  enum class Placement {
    Continue = 0,
    BestOffer = 1,
    GameOver = 2,
    UnlockCar = 3,
    UpgradePolishing = 4,
    UpgradePainting = 5,
    UpgradeEarnings = 6,
    UnlockWheel = 7,
    TryColor = 8
  };
  static constexpr std::array<const char*, 9> placements{"CONTINUE",     "BEST_OFFER",    "GAMEOVER",
                                                         "UNLOCK_CAR",   "UPG_POLISHING", "UPG_PAINTING",
                                                         "UPG_EARNINGS", "UNLOCK_WHEEL",  "TRY_COLOR"};
};

// The game's interstitial placements and the kit's names for them.
struct Interstitial {
  enum class Placement { Between = 0, RimsShop = 1, GameOver = 2 };
  static constexpr std::array<const char*, 3> placements{"BETWEEN", "RIMS_SHOP", "GAMEOVER"};
};

// The game's bridge to the ads kit: starts the kit, paces interstitials by the remote rules, shows the
// loading panel while a rewarded video becomes ready and turns the kit's outcome into exactly one
// VideoResult per accepted request (a lost outcome is bounded by a time-out). One component in the game
// scene; the static operations reach it.
class Services : public gm::Component {
 public:
  using VideoCallback = std::function<void(VideoResult)>;
  // What shows a rewarded video in place of the kit (tests); it reports the outcome once.
  using VideoSource = std::function<void(Video::Placement, VideoCallback)>;

  static constexpr const char* SorryTitle = "SORRY";
  static constexpr const char* NoVideoText = "No video at the moment. Please try again.";
  static constexpr const char* WatchWholeText = "You need to watch whole video.";
  static constexpr const char* OkButton = "OK";
  static constexpr const char* ApplicationVersion = "1.1.10";
  static constexpr const char* DefaultRatingUrl = "https://store.example/apps/details?id=%@";
  // Readiness poll: first check this long after the loading panel appeared, then as often; fail after
  // the window.
  static constexpr double kPollSeconds = 0.5, kPollWindow = 6.0;
  // A started video whose outcome never comes is answered after this many seconds without an ad on screen.
  static constexpr double kOutcomeTimeout = 10.0;

  // Whether rewarded videos may be offered ("AD_VIDEO_ENABLED").
  static bool VideoEnabled;
  static bool RatingEnabled;
  static bool IdfaDisabled;
  // The game's master audio volume: off while a video plays.
  static float AudioVolume;
  // Raised after the remote values have been applied.
  static gm::Event<> OnConfigLoad;

  static Services* Instance();
  // Requests a rewarded video; callback gets the outcome exactly once for an accepted request. A request
  // while one is pending is ignored. Without the bridge in the scene the request fails at once.
  static void ShowVideo(Video::Placement placement, VideoCallback callback);
  static void ShowInterstitial(Interstitial::Placement placement);
  // Opens the rating page through the system's URL handler.
  static void ShowRateUs();
  static bool ReviewMode();
  static void GetVersionNumbers(const std::vector<std::string>& texts, std::vector<int>& numbers);
  // Tests install a source here; an empty one removes it.
  static void SetVideoSource(VideoSource source);
  // The HUD hands over its loading panel and pop-up.
  static void SetPanels(AdPanels* panels);
  static AdPanels* CurrentPanels();

  bool pending() const { return static_cast<bool>(_videoCallback); }
  float interstitialInterval() const { return _interstitialInterval; }
  float videoToInterstitialInterval() const { return _videoToInterstitialInterval; }
  const std::string& ratingUrl() const { return _ratingUrl; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Request(Video::Placement placement, VideoCallback callback);
  void StartVideo();
  gm::Routine WaitForVideo();
  gm::Routine WatchOutcome();
  void VideoSucceeded();
  void VideoFailed();
  void VideoCancelled();
  void NoVideo();
  void Finish(VideoResult result, const char* outcome);
  void ApplyRemote();
  void PopUp(const char* text);
  bool Interstitial(Interstitial::Placement placement);
  void InterstitialDisplayed();

  std::string _storeVersion;
  std::string _ratingUrl = DefaultRatingUrl;
  float _videoToInterstitialInterval = 10, _interstitialInterval = 60;
  bool _interstitialBetween = false, _interstitialRimsShop = true, _interstitialEnabled = true;
  float _videoTick = 0, _interstitialTick = 0;
  // The placement of the interstitial asked for, until it shows (then the report lists it once).
  std::string _interstitialAsked;
  VideoCallback _videoCallback;
  int _videoPlacementId = 0;
  bool _videoStarted = false;
  std::optional<bool> _reviewMode;
  gm::RoutineHandle _wait, _watch;
  uint64_t _remoteSub = 0;
};

}  // namespace Gearmend
