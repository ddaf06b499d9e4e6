/*
 * Ends an asset request, by normal completion or by cancelling. Both ways leave it done, idle and
 * at full progress, even on failure, so progress 1 does not mean success.
 */
#include "kit/halvix/assets/AssetRequest.h"

#include "kit/halvix/assets/AssetsRequestStatusCode.h"
#include "kit/halvix/core/Log.h"

namespace Halvix::Assets {

void AssetRequest::Finish(bool success) {
  successful_ = success;
  if (success) {
    Log::Info("Asset request has been completed.");
  } else if (error_.empty()) {
    // Only a failure without an error text gets the generic code; otherwise the code and text set
    // earlier stay.
    statusCode_ = static_cast<int32_t>(AssetsRequestStatusCode::UnknownError);
    error_ = "Unknown texture request error.";
    Log::Error("Asset request finished with an unknown error.");
  } else {
    Log::ErrorFormat("Asset request finished with an error: \"{0}\".", error_);
  }
  SetProgress(1);
  done_ = true;
  state_ = AssetRequestState::Idle;
}

void AssetRequest::CancelDownload() {
  if (state_ != AssetRequestState::Downloading) {
    Log::Warning("Cannot cancel request which is currently not downloading file.");
    return;
  }
  // The file download is dropped with its callbacks: this request has ended.
  auto download = std::move(FileDownloadRequest);
  // The member is already empty here; the local pointer keeps the download alive until this
  // function returns.
  if (download) download->CancelDownload();
  successful_ = false;
  statusCode_ = static_cast<int32_t>(AssetsRequestStatusCode::ClientClosedRequest);
  error_ = std::string(GetMessage(AssetsRequestStatusCode::ClientClosedRequest));
  SetProgress(1);
  done_ = true;
  state_ = AssetRequestState::Idle;
}

}  // namespace Halvix::Assets
