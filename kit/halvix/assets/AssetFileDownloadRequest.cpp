/*
 * Runs one cached download from start to a single final outcome. StartDownload subscribes to the
 * downloader's events, and its success or failure event leads to OnSucceeded or OnFailed. Success
 * still depends on storing the body and its meta, so a completed transfer can end as a failed
 * request. Both paths settle the result through Finalize before they call back, so a callback
 * reads final values. FinishWithoutDownload reaches the same end state with no transfer and no
 * callbacks.
 */
#include "kit/halvix/assets/AssetFileDownloadRequest.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "kit/halvix/assets/AssetsRequestStatusCode.h"
#include "kit/halvix/assets/AssetsUtility.h"
#include "kit/halvix/assets/Cache.h"
#include "kit/halvix/core/Log.h"
#include "platform/files/FileWriter.h"

namespace Halvix::Assets {

namespace fs = std::filesystem;

// The downloader is declared first in the class, so it copies the save path before that path is
// moved into the member.
AssetFileDownloadRequest::AssetFileDownloadRequest(std::string url, std::string relativeSavePath,
                                                   uint32_t version, int32_t timeout)
    : downloader_(std::move(url), relativeSavePath, Cache::CacheTargetDirectory, timeout),
      relativeSavePath_(std::move(relativeSavePath)),
      version_(version) {
  downloader_.SetDispatchEventsInMainThread(true);
  downloader_.SetOverwriteIfExists(true);
}

// An error set by this request, such as a failed save, takes precedence over the downloader's own
// text.
std::string AssetFileDownloadRequest::Error() const {
  return error_.empty() ? downloader_.Error() : error_;
}

std::string AssetFileDownloadRequest::DestinationPath() const {
  return AssetsUtility::GetFilePathInCache(relativeSavePath_);
}

void AssetFileDownloadRequest::StartDownload() {
  StartDownload({}, {}, {});
}

void AssetFileDownloadRequest::StartDownload(ProgressCallback progressChangedTo, Callback succeeded,
                                             Callback failed) {
  // A request is good for one run: neither flag is ever reset, so a finished or started request
  // only logs an error here.
  if (done_) {
    Log::Error("The download process has already been finalized.");
    return;
  }
  if (downloadStarted_) {
    Log::Error("The download process has already been started");
    return;
  }
  downloadStarted_ = true;
  progress_ = std::move(progressChangedTo);
  succeeded_ = std::move(succeeded);
  failed_ = std::move(failed);
  // The downloader's events die with it, and it lives exactly as long as this request.
  if (progress_)
    downloader_.DownloadProgressChangedTo.Subscribe([this](float p) {
      // Checked again at call time because TakeCallbacks clears the callback when the request
      // ends.
      if (progress_) progress_(p);
    });
  downloader_.Succeded.Subscribe([this] { OnSucceeded(); });
  downloader_.Failed.Subscribe([this] { OnFailed(); });
  downloader_.StartDownload();
}

void AssetFileDownloadRequest::CancelDownload() {
  downloader_.CancelDownload();
}

std::optional<std::string> AssetFileDownloadRequest::StoreDownloadedFile(const std::string& basePath,
                                                                         uint32_t version,
                                                                         const std::string& mimeType) {
  std::string extension = Cache::ExtensionForMimeType(mimeType);
  // Looked up before the new meta is written, while the cache can still report the earlier copy.
  std::optional<std::string> previous = Cache::CachedFilePath(basePath);
  std::string final = basePath + extension;
  bool ok = true;
  // Without an extension the body already lies at its final path, so no move is needed.
  if (!extension.empty()) {
    ok = gm::FileWriter::MoveReplace(AssetsUtility::GetFilePathInCache(basePath),
                                     AssetsUtility::GetFilePathInCache(final)) == 0;
  }
  // With base "a/b", a new extension ".png" and an earlier copy "a/b.jpg", the final path is
  // "a/b.png" and the ".jpg" file is removed. An equal path was just overwritten by the move and
  // must stay. A failed removal is ignored.
  if (ok && previous && *previous != final) {
    std::error_code ec;
    fs::remove(AssetsUtility::GetFilePathInCache(*previous), ec);
  }
  try {
    // The short circuit keeps meta from being written for a file that could not be moved.
    ok = ok && Cache::CreateFileMeta(basePath, version, mimeType, extension);
  } catch (const std::logic_error&) {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return final;
}

void AssetFileDownloadRequest::OnSucceeded() {
  auto self = shared_from_this();  // a callback may drop the last other holder
  const std::string base = relativeSavePath_;
  std::string mime = downloader_.request().ResponseHeader("Content-Type").value_or("");
  std::optional<std::string> final = StoreDownloadedFile(base, version_, mime);
  if (!final) {
    Log::ErrorFormat(
        "Could not create meta file for asset '{0}' in version '{1}'. The file might be corrupted.",
        downloader_.fileUrl(), version_);
    // Uses the base path, as relativeSavePath_ takes the extension only after a successful store.
    Cache::DeleteFile(base, true);
    error_ = std::string(GetMessage(AssetsRequestStatusCode::ResourceSaveFailed));
    statusCode_ = static_cast<int32_t>(AssetsRequestStatusCode::ResourceSaveFailed);
    // Set before Finalize, which would otherwise replace the save error with the downloader's
    // code.
    statusSet_ = true;
    Finalize(false);
    if (auto failed = TakeCallbacks().second) failed(self);
    return;
  }
  relativeSavePath_ = *final;
  downloadedFileLocation_ = *final;
  Finalize(true);
  if (auto succeeded = TakeCallbacks().first) succeeded(self);
}

std::pair<AssetFileDownloadRequest::Callback, AssetFileDownloadRequest::Callback>
AssetFileDownloadRequest::TakeCallbacks() {
  // Dropped once the request has ended, so nothing they hold (often the request's own holder) lives on.
  progress_ = nullptr;
  // The exchange empties both members before either callback runs, so the caller holds the only
  // copies.
  return {std::exchange(succeeded_, nullptr), std::exchange(failed_, nullptr)};
}

void AssetFileDownloadRequest::OnFailed() {
  // Keeps the request alive through the callback, as in OnSucceeded.
  auto self = shared_from_this();
  Cache::DeleteFile(relativeSavePath_, true);
  Finalize(false);
  if (auto failed = TakeCallbacks().second) failed(self);
}

void AssetFileDownloadRequest::Finalize(bool success) {
  done_ = true;
  successful_ = success;
  if (!statusSet_) statusCode_ = AnalyzeFileDownloaderStatusCode(downloader_.StatusCode());
}

void AssetFileDownloadRequest::FinishWithoutDownload(bool success, int32_t statusCode) {
  statusCode_ = statusCode;
  // Marks the code as chosen, so Finalize does not read one from a downloader that never ran.
  statusSet_ = true;
  if (!success && error_.empty()) error_ = std::string(GetMessage(statusCode));
  downloadedFileLocation_ = success ? relativeSavePath_ : std::string();
  Finalize(success);
}

}  // namespace Halvix::Assets
