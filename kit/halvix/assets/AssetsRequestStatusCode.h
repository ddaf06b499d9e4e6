#pragma once
#include <cstdint>
#include <string_view>

namespace Halvix::Assets {

// The codes asset requests report (a download's own codes are FileDownloaderStatusCode).
enum class AssetsRequestStatusCode : int32_t {
  Success = 0,
  UnknownError = 1,
  ResourceSaveFailed = 100,
  NoSpaceOnDisk = 101,
  ResourceLoadFailed = 200,
  BadWebRequest = 400,
  WebRequestCanceled = 401,
  AlreadyDownloading = 402,
  ClientClosedRequest = 499,
  ServerError = 500,
};

// The message of a code; codes outside the table share the unknown-error message.
std::string_view GetMessage(int32_t code);
inline std::string_view GetMessage(AssetsRequestStatusCode code) {
  return GetMessage(static_cast<int32_t>(code));
}
// A downloader code as an asset code (a time-out and other unknown codes become UnknownError).
int32_t AnalyzeFileDownloaderStatusCode(int32_t downloaderCode);

}  // namespace Halvix::Assets
