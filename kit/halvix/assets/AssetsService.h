#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/halvix/assets/AssetsConfig.h"
#include "kit/halvix/assets/BundleRequest.h"
#include "kit/halvix/assets/IAssetsService.h"
#include "kit/halvix/assets/TextureRequest.h"
#include "kit/halvix/core/CoreService.h"
#include "platform/json/Json.h"

namespace Halvix::Assets {

// Content files that are not built in: configured resources (packaged copy, then the cache, then the asset
// server) and temporary resources by URL. Every download is tracked until it ends, so Deinitialize cancels
// them all and no callback of theirs runs afterwards. Unknown resources or variants and an empty server URL
// go through the kit's error policy (Exceptions::Throw) and give a null request. Main thread only.
class AssetsService : public CoreService, public IAssetsService {
 public:
  using OptionalVariant = std::optional<std::string>;
  using TextureCallback = std::function<void(TextureRequest*)>;
  using BundleCallback = std::function<void(BundleRequest*)>;

  struct RequestRecord {
    std::string url;
    int32_t statusCode;
    bool successful;
  };

  AssetsService();
  ~AssetsService() override;

  // Before Initialize tests may put their own configuration in.
  void SetConfigForTests(std::shared_ptr<AssetsConfig> config) { configNode_ = std::move(config); }
  const std::shared_ptr<AssetsConfig>& ConfigNode() const { return configNode_; }
  // The asset server's base URL: the settings file's "servers.assets", else "CoreAssets/serverConfig/url".
  std::string ServerUrl() const;

  void AddDefaultVariant(std::string variantIdentifier);
  const std::vector<std::string>& GetDefaultVariants() const { return defaultVariants_; }

  std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource, OptionalVariant variant = {},
                                              TextureCallback ended = {},
                                              TextureCallback progressUpdated = {});
  std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, OptionalVariant variant = {},
                                            BundleCallback ended = {}, BundleCallback progressUpdated = {});
  std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url, uint32_t resourceVersion,
                                                       TextureCallback ended = {},
                                                       TextureCallback progressUpdated = {});
  std::shared_ptr<BundleRequest> LoadTemporaryBundle(const std::string& url, uint32_t resourceVersion,
                                                     BundleCallback ended = {},
                                                     BundleCallback progressUpdated = {});

  // Into the cache without loading; the callbacks receive the file download request.
  void DownloadResource(const std::string& resource, OptionalVariant variant = {},
                        Progress progressChangedTo = {}, FileCallback succeeded = {},
                        FileCallback failed = {});
  void DownloadTemporaryResource(const std::string& url, uint32_t resourceVersion, Progress progressChangedTo,
                                 FileCallback succeeded, FileCallback failed) override;

  bool IsResourceUpToDate(const std::string& resource, OptionalVariant variant = {});
  bool IsTemporaryResourceUpToDate(const std::string& url, uint32_t resourceVersion) override;
  bool IsDownloadingResource(const std::string& resource, OptionalVariant variant = {});
  std::shared_ptr<AssetRequest> GetCurrentDownloadRequest(const std::string& resource,
                                                          OptionalVariant variant = {});
  void CancelDownload(const std::string& resource, OptionalVariant variant = {});
  void CancelAllDownloads();

  void DeleteCachedResource(const std::string& resource, OptionalVariant variant = {});
  void DeleteTemporaryResource(const std::string& url) override;
  // Absolute path of the variant's cache file (with the extension its meta records).
  std::string GetCachedResourcePath(const std::string& resource, OptionalVariant variant = {});
  std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) override;

  // Start-up clean-up: undefined configured resources, temporary files unused for longer than the retention,
  // and the hidden partial files of downloads that a killed run left.
  void ClearCache();

  // The downloads this run started and their asset codes (the latest 200).
  const std::deque<RequestRecord>& Requests() const { return records_; }
  // {"cached": [{"path", "version", "mime"}...], "requests": [{"url", "code", "successful"}...]}.
  gm::Json Report() const;

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  struct Target {
    AssetsResource* resource;
    AssetsResourceVariant* variant;
  };
  Target Resolve(const std::string& resource, const OptionalVariant& variant);
  std::string ServerFileUrl(const AssetsResourceVariant& variant) const;
  bool PackagedCopyUsable(const AssetsResourceVariant& variant) const;
  bool MoveFromOlderLocation(const AssetsResource& resource, AssetsResourceVariant& variant,
                             const std::string& v);
  int32_t Timeout() const;
  void LoadConfigured(const std::shared_ptr<AssetRequest>& request, const std::string& resource,
                      const OptionalVariant& variant, bool bundle);
  void LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url, uint32_t version);
  // Loads the file (absolute path) into the request and finishes it.
  void LoadFromFile(const std::shared_ptr<AssetRequest>& request, const std::string& absolutePath);
  // Starts a tracked download; the callbacks run only while this service is alive and initialised.
  std::shared_ptr<AssetFileDownloadRequest> StartTracked(const std::string& url,
                                                         const std::string& relativePath, uint32_t version,
                                                         Progress progress, FileCallback succeeded,
                                                         FileCallback failed);
  void Record(const AssetFileDownloadRequest& request);

  std::shared_ptr<AssetsConfig> configNode_;
  std::vector<std::string> defaultVariants_;
  std::map<const AssetFileDownloadRequest*, std::shared_ptr<AssetFileDownloadRequest>> active_;
  std::deque<RequestRecord> records_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Halvix::Assets
