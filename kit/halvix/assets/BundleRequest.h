#pragma once
#include <memory>

#include "kit/halvix/assets/AssetRequest.h"
#include "platform/core/Event.h"
#include "platform/scene/ContentBundle.h"

namespace Halvix::Assets {

// Loads an engine content bundle; ProgressUpdated on every progress change, Finished after Finish and after
// CancelDownload.
class BundleRequest : public AssetRequest {
 public:
  std::shared_ptr<gm::ContentBundle> Bundle;
  gm::Event<BundleRequest*> ProgressUpdated;
  gm::Event<BundleRequest*> Finished;

  void SetProgress(float progress) override {
    AssetRequest::SetProgress(progress);
    ProgressUpdated.Raise(this);
  }
  void Finish(bool success) override {
    AssetRequest::Finish(success);
    Finished.Raise(this);
  }
  void CancelDownload() override {
    bool downloading = State() == AssetRequestState::Downloading;
    AssetRequest::CancelDownload();
    if (downloading) Finished.Raise(this);
  }
};

}  // namespace Halvix::Assets
