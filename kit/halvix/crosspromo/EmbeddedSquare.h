#pragma once
#include <functional>
#include <memory>
#include <string>

#include "kit/halvix/crosspromo/AdData.h"
#include "kit/halvix/crosspromo/AdServices.h"
#include "kit/halvix/crosspromo/IAd.h"
#include "platform/core/Ref.h"

namespace gm {
class RenderTexture;
class SceneObject;
class VideoPlayer;
}  // namespace gm

namespace Halvix::CrossPromo {

// The video square: the game plays the promoted game's cached clip into a render texture of its own menu,
// and by default moves on to the next game of the placement at the end of each clip. Main thread.
class EmbeddedSquare : public IAd, public std::enable_shared_from_this<EmbeddedSquare> {
 public:
  static constexpr AdUnit Unit = AdUnit::EmbeddedSquare;
  using HideHandler = std::function<void(EmbeddedSquare*)>;

  EmbeddedSquare(const AdData& element, const std::string& placement, std::weak_ptr<AdServices> services);
  ~EmbeddedSquare() override;

  bool AutoExecuteImpression = true;
  bool AutoDisplayNextCreation = true;
  bool LoopCreationInManualMode = true;

  const std::string& assetUrl() const { return assetUrl_; }
  bool isVideo() const { return isVideo_; }
  bool isDestroyed() const { return isDestroyed_; }
  const DisplayedAdInfo& currentlyDisplayedAdInfo() const { return info_; }
  gm::VideoPlayer* player() const { return player_.Get(); }

  // Plays into targetTexture through a video player on host; the handler is told when the square hides.
  // Misuse (destroyed, a missing argument) goes through the error policy. Off the main thread, the showing
  // is queued there.
  void Show(std::shared_ptr<gm::RenderTexture> targetTexture, gm::SceneObject* host,
            HideHandler hideElementDisplayingAdHandler);
  // Not for the square: reports the not-supported error.
  void Show() override;
  void Click() override;
  void Hide() override;
  void Destroy() override { Hide(); }
  void Impress() override;
  // The next game of the placement, or hide when there is none.
  void DisplayNextCreation();

 private:
  void Showing();
  void OnClipEnded(gm::VideoPlayer* player);

  std::string assetUrl_;
  bool isVideo_ = true;
  DisplayedAdInfo info_;
  std::weak_ptr<AdServices> services_;
  bool isDestroyed_ = false;
  gm::Ref<gm::VideoPlayer> player_;
  gm::Ref<gm::SceneObject> host_;
  std::shared_ptr<gm::RenderTexture> target_;
  HideHandler hideHandler_;
  std::shared_ptr<bool> currentClickTask_;  // the click being processed; null when none
  uint64_t endSubscription_ = 0;
};

}  // namespace Halvix::CrossPromo
