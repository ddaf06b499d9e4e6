#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kit/halvix/core/FileDownloadRequest.h"

namespace Halvix::Assets {

// Downloads one file into the asset cache (events on the main thread).
//
// The body lands at the relative save path (the base path), is moved onto base + the extension of its
// "Content-Type" (replacing what is there), and the ".meta" is written last; a failed download deletes the
// base's file, meta and empty folders. Create with std::make_shared; the holder keeps it alive while it runs
// (destroying it cancels the transfer and reports nothing).
class AssetFileDownloadRequest : public std::enable_shared_from_this<AssetFileDownloadRequest> {
 public:
  using Callback = std::function<void(const std::shared_ptr<AssetFileDownloadRequest>&)>;
  using ProgressCallback = std::function<void(float)>;

  AssetFileDownloadRequest(std::string url, std::string relativeSavePath, uint32_t version, int32_t timeout);

  void StartDownload();
  void StartDownload(ProgressCallback progressChangedTo, Callback succeeded, Callback failed);
  void CancelDownload();
  // Done; successful = success; StatusCode from the downloader's code (unless already set by a failure of
  // the cache itself).
  void Finalize(bool success);
  // Ends a request that never downloads (a cached copy, a refusal) with the given outcome and asset code.
  void FinishWithoutDownload(bool success, int32_t statusCode);

  bool IsDone() const { return done_; }
  bool IsSuccessful() const { return successful_; }
  int32_t StatusCode() const { return statusCode_; }
  std::string Error() const;
  const std::string& FileUrl() const { return downloader_.fileUrl(); }
  // Absolute path of the current relative save path.
  std::string DestinationPath() const;
  const std::string& RelativeSavePath() const { return relativeSavePath_; }
  const std::string& DownloadedFileLocation() const { return downloadedFileLocation_; }
  uint32_t Version() const { return version_; }
  bool DownloadStarted() const { return downloadStarted_; }
  Web::FileDownloadRequest& Downloader() { return downloader_; }

  // What a finished download does with the body at basePath: moves it onto basePath + the extension of
  // mimeType (replacing what is there, and dropping an earlier copy under another extension), then writes
  // the ".meta" last. The final relative path, or none when the file or its meta cannot be written.
  static std::optional<std::string> StoreDownloadedFile(const std::string& basePath, uint32_t version,
                                                        const std::string& mimeType);

 private:
  void OnSucceeded();
  void OnFailed();
  std::pair<Callback, Callback> TakeCallbacks();

  Web::FileDownloadRequest downloader_;
  std::string relativeSavePath_;
  std::string downloadedFileLocation_;
  uint32_t version_;
  bool downloadStarted_ = false;
  bool done_ = false;
  bool successful_ = false;
  int32_t statusCode_ = 0;
  bool statusSet_ = false;
  std::string error_;
  ProgressCallback progress_;
  Callback succeeded_, failed_;
};

}  // namespace Halvix::Assets
