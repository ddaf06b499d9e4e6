/*
 * Maps a numeric download status to a fixed English sentence by casting the number to the status
 * enum and switching over its named values. The returned views point at string literals, so they
 * stay valid for the whole run and callers need not copy them.
 */
#include "kit/halvix/core/FileDownloaderStatusCode.h"

namespace Halvix::Web {

std::optional<std::string_view> GetMessage(int32_t code) {
  switch (static_cast<FileDownloaderStatusCode>(code)) {
    case FileDownloaderStatusCode::Success:
      return "File has been successfully downloaded.";
    case FileDownloaderStatusCode::UnknownError:
      return "Unknown file downloading error.";
    case FileDownloaderStatusCode::Timeout:
      return "Request timed out.";
    case FileDownloaderStatusCode::FileSaveFailed:
      return "Unknown error while saving file on disk.";
    case FileDownloaderStatusCode::NoSpaceOnDisk:
      return "Not enough space on disk to save file.";
    case FileDownloaderStatusCode::FileAlreadyExist:
      return "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file "
             "overwrites";
    case FileDownloaderStatusCode::BadWebRequest:
      return "Invalid web request.";
    case FileDownloaderStatusCode::WebRequestCanceled:
      return "Web request has been cancelled.";
    case FileDownloaderStatusCode::ServerError:
      return "Unknown server error.";
  }
  // Reached for a number with no enumerator, such as 3 or 404; the cast above is still valid
  // because the enum has a fixed int32_t underlying type.
  return std::nullopt;
}

}  // namespace Halvix::Web
