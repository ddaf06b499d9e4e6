/*
 * Carries the loaded texture of an image request and raises an event after each progress change
 * and at its end.
 */
#pragma once
#include <memory>

#include "kit/halvix/assets/AssetRequest.h"
#include "platform/core/Event.h"
#include "platform/render/Texture2D.h"

namespace Halvix::Assets {

// Loads a PNG or JPEG image into a texture; events as BundleRequest's.
class TextureRequest : public AssetRequest {
 public:
  std::shared_ptr<gm::Texture2D> LoadedTexture;
  gm::Event<TextureRequest*> ProgressUpdatedInternal;
  gm::Event<TextureRequest*> FinishedInternal;

  void SetProgress(float progress) override {
    AssetRequest::SetProgress(progress);
    ProgressUpdatedInternal.Raise(this);
  }
  void Finish(bool success) override {
    // The base class is updated first, so listeners see the finished request.
    AssetRequest::Finish(success);
    FinishedInternal.Raise(this);
  }
  void CancelDownload() override {
    // The state is read before the base call, which may change it; cancelling a request that is
    // not downloading raises no event.
    bool downloading = State() == AssetRequestState::Downloading;
    AssetRequest::CancelDownload();
    if (downloading) FinishedInternal.Raise(this);
  }
};

}  // namespace Halvix::Assets
