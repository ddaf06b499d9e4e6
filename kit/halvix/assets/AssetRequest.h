#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "kit/halvix/assets/AssetFileDownloadRequest.h"
#include "kit/halvix/assets/AssetRequestState.h"

namespace Halvix::Assets {

// One load or download of the assets service; the caller reads its progress, state, code and error.
// Main thread only.
class AssetRequest {
 public:
  virtual ~AssetRequest() = default;

  std::shared_ptr<AssetFileDownloadRequest> FileDownloadRequest;

  virtual AssetRequestState State() const { return state_; }
  virtual void SetState(AssetRequestState state) { state_ = state; }
  virtual bool IsDone() const { return done_; }
  virtual bool IsSuccessful() const { return successful_; }
  virtual std::string Error() const { return error_; }
  virtual void SetError(std::string error) { error_ = std::move(error); }
  virtual int32_t StatusCode() const { return statusCode_; }
  virtual void SetStatusCode(int32_t code) { statusCode_ = code; }
  virtual float Progress() const { return progress_; }
  virtual void SetProgress(float progress) { progress_ = progress; }
  virtual void Finish(bool success);
  // Only while downloading: cancels the download and ends the request with 499.
  virtual void CancelDownload();

 private:
  AssetRequestState state_ = AssetRequestState::Idle;
  bool done_ = false;
  bool successful_ = false;
  std::string error_;
  int32_t statusCode_ = 0;
  float progress_ = 0;
};

}  // namespace Halvix::Assets
