/*
 * Turns status codes into readable messages and maps the file downloader's codes onto those the
 * assets service reports.
 */
#include "kit/halvix/assets/AssetsRequestStatusCode.h"

namespace Halvix::Assets {

// Takes a plain integer so that downloader codes passed through unchanged can be looked up too. A
// code without a case of its own gets the default text. The views refer to string literals, so
// they stay valid.
std::string_view GetMessage(int32_t code) {
  switch (static_cast<AssetsRequestStatusCode>(code)) {
    case AssetsRequestStatusCode::Success:
      return "Loading the resource has loaded successfully.";
    case AssetsRequestStatusCode::ResourceSaveFailed:
      return "Unknown error while saving the resource on disk.";
    case AssetsRequestStatusCode::NoSpaceOnDisk:
      return "Not enough space on disk to save the resource.";
    case AssetsRequestStatusCode::ResourceLoadFailed:
      return "Unknown error while loading the resource to memory.";
    case AssetsRequestStatusCode::BadWebRequest:
      return "Invalid web request. Check settings of the resource variant in the config.";
    case AssetsRequestStatusCode::WebRequestCanceled:
      return "Web request has been cancelled.";
    case AssetsRequestStatusCode::AlreadyDownloading:
      return "Already downloading the assets resource by another request.";
    case AssetsRequestStatusCode::ClientClosedRequest:
      return "Client closed the request.";
    case AssetsRequestStatusCode::ServerError:
      return "Unknown server error.";
    default:
      return "Unknown assets request error.";
  }
}

// The listed codes pass through unchanged, 102 becomes ResourceSaveFailed, and the rest collapse
// to UnknownError: 500 stays 500, while 404 becomes UnknownError.
int32_t AnalyzeFileDownloaderStatusCode(int32_t downloaderCode) {
  switch (downloaderCode) {
    case 0:
    case 1:
    case 100:
    case 101:
    case 400:
    case 401:
    case 500:
      return downloaderCode;
    case 102:
      return static_cast<int32_t>(AssetsRequestStatusCode::ResourceSaveFailed);
    default:
      return static_cast<int32_t>(AssetsRequestStatusCode::UnknownError);
  }
}

}  // namespace Halvix::Assets
