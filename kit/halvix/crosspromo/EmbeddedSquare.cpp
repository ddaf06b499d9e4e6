/*
 * Plays a promoted game's clip into a texture supplied by the caller and reports its impressions
 * and clicks. Show stores the target and moves to the main thread, where Showing attaches a player
 * to the host and starts it. When a clip ends, OnClipEnded moves to the next ad, hides the square
 * or lets it loop. One square can present several ads in turn, since DisplayNextCreation swaps the
 * clip and info_ in place. Hide is final: isDestroyed_ is never cleared.
 */
#include "kit/halvix/crosspromo/EmbeddedSquare.h"

#include <exception>
#include <stdexcept>

#include "kit/halvix/core/Exceptions.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VideoPlayer.h"

namespace Halvix::CrossPromo {

namespace {
void NullArgument(const char* name) {
  Exceptions::Throw(std::invalid_argument(std::string("Value cannot be null. (Parameter '") + name + "')"));
}
}  // namespace

EmbeddedSquare::EmbeddedSquare(const AdData& element, const std::string& placement,
                               std::weak_ptr<AdServices> services)
    : assetUrl_(element.LocalContentAssetUrl()), services_(std::move(services)) {
  info_.placementIdentifier = placement;
  info_.creationId = element.creationId;
  info_.promotedAppId = element.internalIdentifier;
  info_.promotedAppName = element.name;
  info_.clickTrackingUrl = element.clickUrl;
  info_.impressionTrackingUrl = element.impressionUrl;
  info_.promotedMediaType = element.mediaType;
  info_.appStoreProductPageId = element.appStoreProductPageId;
  info_.alternativeClickUrl = element.alternativeClickUrl;
}

// The player is a component of the host and may outlive this ad, so the subscription is removed
// here.
EmbeddedSquare::~EmbeddedSquare() {
  if (gm::VideoPlayer* p = player_.Get()) p->loopPointReached.Unsubscribe(endSubscription_);
}

void EmbeddedSquare::Show() {
  Exceptions::Throw(std::logic_error(
      "Show() is not supported for EmbeddedSquare. Use EmbeddedSquare.Show(targetTexture, host, "
      "hideElementDisplayingAdHandler) with a render texture and a host object."));
}

void EmbeddedSquare::Show(std::shared_ptr<gm::RenderTexture> targetTexture, gm::SceneObject* host,
                          HideHandler hideElementDisplayingAdHandler) {
  if (isDestroyed_) {
    Exceptions::Throw(std::logic_error(
        "This ad is disposed and should no longer be used. Request new ad through the service."));
    // Reached when the error policy does not throw; the event then tells the caller.
    ShowFailed.Raise();
    return;
  }
  if (!hideElementDisplayingAdHandler) return NullArgument("hideElementDisplayingAdHandler");
  if (!host) return NullArgument("host");
  if (!targetTexture) return NullArgument("targetTexture");
  hideHandler_ = std::move(hideElementDisplayingAdHandler);
  host_ = gm::Ref<gm::SceneObject>(host);
  target_ = std::move(targetTexture);
  // A weak reference keeps the queued call from prolonging the ad's life. The square must be owned
  // by a shared_ptr, or the lock fails and nothing plays.
  std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
  Utility::ThreadUtility::ExecuteOnMainThread([weak] {
    if (auto self = weak.lock()) self->Showing();
  });
}

void EmbeddedSquare::Showing() {
  // Hide may have run between Show and this queued call.
  if (isDestroyed_) return;
  gm::SceneObject* host = host_.Get();
  if (!host) return;  // the menu went away meanwhile
  gm::VideoPlayer* player = player_.Get();
  // A following clip reuses the player that the first one created.
  if (!player) {
    player = host->AddComponent<gm::VideoPlayer>();
    player_ = gm::Ref<gm::VideoPlayer>(player);
  }
  player->SetTargetTexture(target_);
  // Showing runs again for each new clip; without this, one clip end would be handled twice.
  player->loopPointReached.Unsubscribe(endSubscription_);
  std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
  endSubscription_ = player->loopPointReached.Subscribe([weak](gm::VideoPlayer* p) {
    if (auto self = weak.lock()) self->OnClipEnded(p);
  });
  // The player loops by itself only when automatic advance is off and manual looping is on;
  // otherwise OnClipEnded decides what follows.
  player->SetLooping(!AutoDisplayNextCreation && LoopCreationInManualMode);
  player->SetUrl(assetUrl_);
  player->Stop();  // the same clip again starts from its beginning
  player->Play();
  Shown.Raise();
  Log::Info("[CP] Show embedded square with promoted app id " + info_.promotedAppId + ".");
  // Runs for each clip started here, including those taken over from another ad, with the info_ of
  // that clip.
  if (AutoExecuteImpression)
    if (auto services = services_.lock(); services && services->executeImpression)
      services->executeImpression(Unit, info_);
}

void EmbeddedSquare::OnClipEnded(gm::VideoPlayer* player) {
  if (player) player->loopPointReached.Unsubscribe(endSubscription_);
  endSubscription_ = 0;
  if (AutoDisplayNextCreation)
    DisplayNextCreation();
  else if (!LoopCreationInManualMode)
    Hide();
  else if (player) {
    // Keeps looping: listen for the next end.
    std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
    endSubscription_ = player->loopPointReached.Subscribe([weak](gm::VideoPlayer* p) {
      if (auto self = weak.lock()) self->OnClipEnded(p);
    });
  }
}

void EmbeddedSquare::DisplayNextCreation() {
  if (isDestroyed_) {
    ShowFailed.Raise();
    return;
  }
  auto services = services_.lock();
  std::shared_ptr<EmbeddedSquare> next;
  if (services && services->getAd)
    next = std::dynamic_pointer_cast<EmbeddedSquare>(services->getAd(Unit, info_.placementIdentifier));
  if (!next) {
    Hide();
    return;
  }
  // Only the clip and its info change hands; player, host, texture and event listeners stay with
  // this square.
  assetUrl_ = next->assetUrl_;
  isVideo_ = next->isVideo_;
  info_ = next->info_;
  next->isDestroyed_ = true;  // its clip is taken over; it never shows itself
  Showing();
}

void EmbeddedSquare::Click() {
  // A second click is ignored while the first is still being reported.
  if (isDestroyed_ || currentClickTask_) return;
  try {
    auto services = services_.lock();
    // The token identifies this click, so a late done cannot clear the mark of a newer one. It is
    // stored before executeClick because a target may answer at once, before that call returns.
    auto task = std::make_shared<bool>(true);
    currentClickTask_ = task;
    std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
    auto done = [weak, task] {
      if (auto self = weak.lock(); self && self->currentClickTask_ == task) self->currentClickTask_.reset();
    };
    // The click goes out before the behaviour below can replace info_, which would credit it to
    // the next ad.
    if (services && services->executeClick)
      services->executeClick(Unit, info_, done);
    else
      done();
    Clicked.Raise();
    auto behaviour = services && services->squareBehaviourOnClick
                         ? services->squareBehaviourOnClick()
                         : EmbeddedSquareBehaviourOnClick::ShowNextVideo;
    switch (behaviour) {
      case EmbeddedSquareBehaviourOnClick::DoNothing:
        break;
      case EmbeddedSquareBehaviourOnClick::Hide:
        Hide();
        break;
      case EmbeddedSquareBehaviourOnClick::ShowNextVideo:
        DisplayNextCreation();
        break;
    }
  } catch (const std::exception& e) {
    Log::ErrorFormat("[CP] Exception during click.\n{0}", e.what());
  }
}

void EmbeddedSquare::Impress() {
  // For manual reporting only; with AutoExecuteImpression on, Showing has already reported the
  // clip and a second report would count it twice.
  if (isDestroyed_ || AutoExecuteImpression) return;
  if (auto services = services_.lock(); services && services->executeImpression)
    services->executeImpression(Unit, info_);
}

void EmbeddedSquare::Hide() {
  if (isDestroyed_) return;
  // Set before the handler and events run, so a Hide or Click made from inside them returns at
  // once.
  isDestroyed_ = true;
  if (gm::VideoPlayer* p = player_.Get()) {
    p->loopPointReached.Unsubscribe(endSubscription_);
    p->Stop();
    gm::SceneObject::Destroy(p);
  }
  player_.Reset();
  endSubscription_ = 0;
  auto keepAlive = shared_from_this();  // the handler may drop the last owner
  // Calls a copy, so the handler stays valid even if hideHandler_ changes during the call. The
  // host and texture are released only afterwards.
  if (auto handler = hideHandler_) handler(this);
  host_.Reset();
  target_.reset();
  Hidden.Raise();
  // The listeners are dropped after their one notification, which also frees whatever they
  // captured.
  Hidden.Clear();
  hideHandler_ = nullptr;
}

}  // namespace Halvix::CrossPromo
