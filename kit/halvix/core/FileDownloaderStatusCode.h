#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace Halvix::Web {

enum class FileDownloaderStatusCode : int32_t {
  Success = 0,
  UnknownError = 1,
  Timeout = 2,
  FileSaveFailed = 100,
  NoSpaceOnDisk = 101,
  FileAlreadyExist = 102,
  BadWebRequest = 400,
  WebRequestCanceled = 401,
  ServerError = 500,
};

// The fixed message of a status code; none for a code outside the table.
std::optional<std::string_view> GetMessage(int32_t code);
inline std::optional<std::string_view> GetMessage(FileDownloaderStatusCode code) {
  return GetMessage(static_cast<int32_t>(code));
}

}  // namespace Halvix::Web
