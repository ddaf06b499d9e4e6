#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/halvix/core/CoreWebClient.h"
#include "kit/halvix/core/FileDownloaderStatusCode.h"
#include "kit/halvix/core/TargetDirectory.h"
#include "platform/core/Event.h"

namespace Halvix::Web {

// Downloads one URL into one file on the network thread.
//
// The body goes to a hidden temporary file beside the destination, which is renamed onto it only when the
// whole answer has arrived, so a failed, timed-out or cancelled download leaves nothing at the destination
// (and an existing file stays as it was). The request ends exactly once, in success (code 0: Succeded, then
// Executed) or failure (any other code: Failed, then Executed), whatever the race between the answer, the
// time-out and a cancel; Completed, StatusCode and Error are set before the events are raised. Events run on
// the network thread, or on the main thread (through ThreadUtility) with DispatchEventsInMainThread. A
// destroyed request cancels its download and raises nothing more.
class FileDownloadRequest {
 public:
  // A time-out of 1 ms or more replaces the 60000 ms default: the longest wait for a connection and the
  // longest stretch without a byte of the answer.
  FileDownloadRequest(std::string fileUrl, std::string destinationPath, int32_t timeout = 0);
  // The destination is resolved with FileUtility::GetGlobalPathToFile (a refused path fails the start).
  FileDownloadRequest(std::string fileUrl, std::string_view relativePath,
                      Utility::TargetDirectory targetDirectory, int32_t timeout = 0);
  ~FileDownloadRequest();
  FileDownloadRequest(const FileDownloadRequest&) = delete;
  FileDownloadRequest& operator=(const FileDownloadRequest&) = delete;

  // Starts once; a second call writes an error line and does nothing. Refusals found before any transfer
  // (existing destination 102, full disk 101, unusable destination 100, URL that is not http or https 400)
  // end the request at once, on this thread.
  void StartDownload();
  // Ends a running download with 401; nothing happens before the start or after the end.
  void CancelDownload();

  const std::string& fileUrl() const;
  const std::string& destinationPath() const;
  CoreWebClient& request();

  float DownloadProgress() const;
  bool OverwriteIfExists() const;
  void SetOverwriteIfExists(bool overwrite);  // before StartDownload
  bool Completed() const;
  std::string Error() const;
  int32_t StatusCode() const;
  bool DispatchEventsInMainThread() const;
  void SetDispatchEventsInMainThread(bool dispatch);  // before StartDownload

  // The initial DispatchEventsInMainThread of new requests (false; every engine run starts false).
  static bool DispatchEventsToMainThreadByDefault();
  static void SetDispatchEventsToMainThreadByDefault(bool dispatch);

  // HTTP status to downloader code: 2xx is 0, 5xx is 500, anything else 400.
  static int32_t AnalyzeHttpStatusCode(int httpStatus);

  gm::Event<float>& DownloadProgressChangedTo;
  gm::Event<>& DownloadProgressChanged;
  gm::Event<>& Succeded;
  gm::Event<>& Failed;
  gm::Event<>& Executed;

  struct State;

 private:
  FileDownloadRequest(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace Halvix::Web
