#pragma once
#include <array>
#include <functional>

namespace Gearmend {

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

// The game's bridge to the ads kit. Its process-wide switches default as the remote configuration would
// leave them; the remote values arrive with the kit.
class Services {
 public:
  using VideoCallback = std::function<void(VideoResult)>;
  // What shows a rewarded video for a placement and reports its outcome once.
  using VideoSource = std::function<void(Video::Placement, VideoCallback)>;

  // Whether rewarded videos may be offered ("AD_VIDEO_ENABLED").
  static bool VideoEnabled;

  // Requests a rewarded video; callback gets the outcome exactly once. Until the ads kit installs its
  // source there is no video to show, and the request fails at once.
  static void ShowVideo(Video::Placement placement, VideoCallback callback);
  // The ads kit (and tests) install the source here; an empty one removes it.
  static void SetVideoSource(VideoSource source);
};

}  // namespace Gearmend
