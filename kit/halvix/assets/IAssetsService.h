#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/halvix/assets/AssetFileDownloadRequest.h"

namespace Halvix::Assets {

// What other kit parts use of the assets service: temporary resources by URL and version.
class IAssetsService {
 public:
  using Progress = std::function<void(float)>;
  using FileCallback = AssetFileDownloadRequest::Callback;

  virtual ~IAssetsService() = default;
  // Exactly one of the callbacks runs, on the main thread: at once for a cached copy (progress 1) or an
  // empty URL (failed with a null request), else when the download ends.
  virtual void DownloadTemporaryResource(const std::string& url, uint32_t resourceVersion,
                                         Progress progressChangedTo, FileCallback succeeded,
                                         FileCallback failed) = 0;
  virtual bool IsTemporaryResourceUpToDate(const std::string& url, uint32_t resourceVersion) = 0;
  virtual std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) = 0;
  virtual void DeleteTemporaryResource(const std::string& url) = 0;
};

}  // namespace Halvix::Assets
