/*
 * Carries a download from the checks before the start to one recorded outcome. StartDownload
 * refuses bad destinations and URLs, opens a temporary file and hands it to the client;
 * OnTransferEnd then moves it into place or discards it. Both paths end in Succeed or Fail, which
 * record the result and raise the events through Deliver. All of this lives in a shared State,
 * which the transfer's callbacks keep alive even when the request object is destroyed first.
 */
#include "kit/halvix/core/FileDownloadRequest.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>

#include "kit/halvix/core/FileUtility.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "platform/core/StaticRegistry.h"
#include "platform/files/FileWriter.h"
#include "platform/net/FileSink.h"
#include "platform/net/HttpUrl.h"

namespace Halvix::Web {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> dispatchByDefault{false};

const bool registered = gm::StaticRegistry::Register([] { dispatchByDefault = false; });

// An exhausted user quota (EDQUOT) is reported like a full disk.
bool IsDiskFull(int error) {
  return error == ENOSPC || error == EDQUOT;
}

}  // namespace

struct FileDownloadRequest::State : std::enable_shared_from_this<State> {
  std::string url;
  std::string destination;
  std::string refusedPath;  // the relative path GetGlobalPathToFile refused, if it did
  CoreWebClient client;

  gm::Event<float> progressChangedTo;
  gm::Event<> progressChanged;
  gm::Event<> succeeded;
  gm::Event<> failed;
  gm::Event<> executed;

  std::atomic<float> progress{0};
  std::atomic<bool> overwrite{false};
  std::atomic<bool> dispatch{dispatchByDefault.load()};
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};  // the one outcome has been claimed
  // Set after the error text and the status code, so a thread that sees true finds both in place.
  std::atomic<bool> completed{false};
  std::atomic<int32_t> statusCode{0};
  mutable std::mutex errorMutex;
  std::string error;

  // Held while events are raised; the request's destructor takes it, so no handler runs once it returns.
  std::recursive_mutex raiseMutex;
  // Read and written with raiseMutex held. The mutex is recursive because a handler may destroy
  // the request, whose destructor locks it again on the same thread; hence the Alive check between
  // two raises.
  bool detached = false;

  std::shared_ptr<gm::FileSink> sink;  // the temporary file; the network thread owns it during the transfer

  bool Alive() const { return !detached; }

  // Runs fire on the main thread or here, never after the request is gone.
  void Deliver(std::function<void(State&)> fire) {
    // Holding self keeps the State valid until a queued call has run on the main thread, and Alive
    // is tested only then, so a request destroyed in the meantime stays silent.
    auto run = [self = shared_from_this(), fire = std::move(fire)] {
      std::lock_guard lock(self->raiseMutex);
      if (self->Alive()) fire(*self);
    };
    if (dispatch.load())
      Utility::ThreadUtility::ExecuteOnMainThread(std::move(run));
    else
      run();
  }

  void Fail(std::string message, int32_t code) {
    // The first caller to flip the flag owns the outcome; a later Fail or Succeed returns without
    // touching the result or raising events.
    if (finished.exchange(true)) return;
    {
      std::lock_guard lock(errorMutex);
      error = std::move(message);
    }
    // Code 0 is reserved for success, so a failure that arrives with it is stored as UnknownError.
    statusCode = code == 0 ? static_cast<int32_t>(FileDownloaderStatusCode::UnknownError) : code;
    completed = true;
    Deliver([](State& s) {
      s.failed.Raise();
      if (s.Alive()) s.executed.Raise();
    });
  }

  void Succeed() {
    if (finished.exchange(true)) return;
    statusCode = 0;
    completed = true;
    Deliver([](State& s) {
      s.succeeded.Raise();
      if (s.Alive()) s.executed.Raise();
    });
  }

  void FailDiskFull() {
    Log::Error("Can't start download, because disk is full");
    Fail("There is no space on the disk to download the file",
         static_cast<int32_t>(FileDownloaderStatusCode::NoSpaceOnDisk));
  }

  void FailIo(int errorNumber) {
    if (IsDiskFull(errorNumber)) return FailDiskFull();
    Fail("Unhandled IO exception during file download.\n" + std::string(std::strerror(errorNumber)) + " ",
         static_cast<int32_t>(FileDownloaderStatusCode::FileSaveFailed));
  }

  void FailExisting() {
    Fail("Destination target file (" + destination +
             ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.",
         static_cast<int32_t>(FileDownloaderStatusCode::FileAlreadyExist));
  }

  void OnProgress(int percentage) {
    // Progress that comes after the outcome is dropped. Otherwise 37 percent, for example, is
    // stored and raised as 0.37.
    if (finished.load()) return;
    float value = static_cast<float>(percentage) / 100.0f;
    progress = value;
    Deliver([value](State& s) {
      s.progressChanged.Raise();
      if (s.Alive()) s.progressChangedTo.Raise(value);
    });
  }

  // On the network thread, once per transfer.
  void OnTransferEnd(const gm::HttpResponse& r) {
    gm::FileWriter& file = sink->writer();
    if (r.ok()) {
      // The check in StartDownload may be long out of date here, so without overwrite the move
      // itself must refuse an existing file.
      int moved = overwrite ? gm::FileWriter::MoveReplace(file.path(), destination)
                            : gm::FileWriter::MoveNoReplace(file.path(), destination);
      if (moved == 0) return Succeed();
      file.Discard();
      if (moved == EEXIST) return FailExisting();  // the destination appeared while downloading
      return FailIo(moved);
    }
    file.Discard();
    switch (r.error) {
      case gm::HttpError::Cancelled:
        return Fail("Request has been cancelled.",
                    static_cast<int32_t>(FileDownloaderStatusCode::WebRequestCanceled));
      case gm::HttpError::TimedOut:
        return Fail(std::string(*GetMessage(FileDownloaderStatusCode::Timeout)),
                    static_cast<int32_t>(FileDownloaderStatusCode::Timeout));
      case gm::HttpError::SinkFailed:
        return FailIo(r.sinkError);
      case gm::HttpError::InvalidRequest:
      case gm::HttpError::UnsupportedProtocol:
        return Fail(r.errorMessage, static_cast<int32_t>(FileDownloaderStatusCode::BadWebRequest));
      // The exchange worked but the status is not a success: 404 with reason "Not Found" gives
      // "The remote server returned an error: (404) Not Found."
      case gm::HttpError::None: {
        std::string message = "The remote server returned an error: (" + std::to_string(r.status) + ")";
        if (!r.reason.empty()) message += " " + r.reason;
        return Fail(message + ".", AnalyzeHttpStatusCode(r.status));
      }
      default:
        // A transport failure: classified by the last status seen (a broken 200 answer gives UnknownError).
        return Fail(r.errorMessage, AnalyzeHttpStatusCode(r.status > 0 ? r.status : 400));
    }
  }
};

// The event references must be bound before state is moved into state_. Members are initialised in
// declaration order, so state_ has to stay declared after them in the class.
FileDownloadRequest::FileDownloadRequest(std::shared_ptr<State> state)
    : DownloadProgressChangedTo(state->progressChangedTo),
      DownloadProgressChanged(state->progressChanged),
      Succeded(state->succeeded),
      Failed(state->failed),
      Executed(state->executed),
      state_(std::move(state)) {}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath, int32_t timeout)
    : FileDownloadRequest(std::make_shared<State>()) {
  state_->url = std::move(fileUrl);
  state_->destination = std::move(destinationPath);
  state_->client.SetTimeout(timeout);
}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string_view relativePath,
                                         Utility::TargetDirectory targetDirectory, int32_t timeout)
    : FileDownloadRequest(std::make_shared<State>()) {
  state_->url = std::move(fileUrl);
  state_->destination = Utility::FileUtility::GetGlobalPathToFile(relativePath, targetDirectory);
  // An empty destination marks the refusal. It is reported by StartDownload, since nobody can have
  // subscribed to Failed during construction.
  if (state_->destination.empty()) state_->refusedPath = relativePath;
  state_->client.SetTimeout(timeout);
}

FileDownloadRequest::~FileDownloadRequest() {
  {
    // Waits for a handler running on another thread. The lock is released before the cancel, whose
    // completion needs it in Deliver.
    std::lock_guard lock(state_->raiseMutex);
    state_->detached = true;
  }
  state_->client.CancelAsync();
}

void FileDownloadRequest::StartDownload() {
  State& s = *state_;
  if (s.started.exchange(true)) {
    Log::Error("The download of " + s.url + " has already been started.");
    return;
  }
  if (s.destination.empty()) {
    return s.Fail(
        "Unknown error while saving file on disk. Refused destination path \"" + s.refusedPath + "\".",
        static_cast<int32_t>(FileDownloaderStatusCode::FileSaveFailed));
  }
  std::error_code ec;
  // symlink_status does not follow links, so a link at the destination counts as existing even
  // when its target is missing.
  if (!s.overwrite && fs::exists(fs::symlink_status(s.destination, ec))) return s.FailExisting();
  if (!gm::HttpUrl::IsAllowed(s.url)) {
    return s.Fail("Invalid web request. Only http and https URLs are downloaded: \"" + s.url + "\".",
                  static_cast<int32_t>(FileDownloaderStatusCode::BadWebRequest));
  }
  fs::path parent = fs::path(s.destination).parent_path();
  // A bare file name has no parent path, and nothing needs creating.
  if (!parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return s.FailIo(ec.value());
  }
  gm::FileWriter file;
  // Placing the temporary file beside the destination keeps the final move within one directory.
  if (int error = file.CreateBeside(s.destination)) return s.FailIo(error);
  s.sink = std::make_shared<gm::FileSink>(std::move(file));
  std::shared_ptr<State> self = state_;
  s.client.DownloadFileAsync(
      s.url, s.sink, [self](int percentage) { self->OnProgress(percentage); },
      [self](const gm::HttpResponse& response) { self->OnTransferEnd(response); });
}

void FileDownloadRequest::CancelDownload() {
  // Records nothing itself: the outcome arrives through the transfer's completion as Cancelled,
  // and without a transfer there is nothing to end.
  state_->client.CancelAsync();
}

const std::string& FileDownloadRequest::fileUrl() const {
  return state_->url;
}
const std::string& FileDownloadRequest::destinationPath() const {
  return state_->destination;
}
CoreWebClient& FileDownloadRequest::request() {
  return state_->client;
}
float FileDownloadRequest::DownloadProgress() const {
  return state_->progress.load();
}
bool FileDownloadRequest::OverwriteIfExists() const {
  return state_->overwrite.load();
}
void FileDownloadRequest::SetOverwriteIfExists(bool overwrite) {
  state_->overwrite = overwrite;
}
bool FileDownloadRequest::Completed() const {
  return state_->completed.load();
}
std::string FileDownloadRequest::Error() const {
  std::lock_guard lock(state_->errorMutex);
  return state_->error;
}
int32_t FileDownloadRequest::StatusCode() const {
  return state_->statusCode.load();
}
bool FileDownloadRequest::DispatchEventsInMainThread() const {
  return state_->dispatch.load();
}
void FileDownloadRequest::SetDispatchEventsInMainThread(bool dispatch) {
  state_->dispatch = dispatch;
}
bool FileDownloadRequest::DispatchEventsToMainThreadByDefault() {
  return dispatchByDefault.load();
}
void FileDownloadRequest::SetDispatchEventsToMainThreadByDefault(bool dispatch) {
  // Read once when a State is built, so existing requests keep their own setting.
  dispatchByDefault = dispatch;
}

int32_t FileDownloadRequest::AnalyzeHttpStatusCode(int httpStatus) {
  // OnTransferEnd can get Success here for a transfer that broke after a 2xx status; Fail replaces
  // that 0.
  if (httpStatus >= 200 && httpStatus <= 299) return static_cast<int32_t>(FileDownloaderStatusCode::Success);
  if (httpStatus >= 500 && httpStatus <= 599)
    return static_cast<int32_t>(FileDownloaderStatusCode::ServerError);
  return static_cast<int32_t>(FileDownloaderStatusCode::BadWebRequest);
}

}  // namespace Halvix::Web
