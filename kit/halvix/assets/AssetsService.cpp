/*
 * Finds content by configured name or by URL and loads it from a local copy, downloading it when
 * none will do. The load methods subscribe the caller's callbacks, then LoadConfigured or
 * LoadTemporary passes a found or fetched file to LoadFromFile. StartTracked starts the downloads:
 * it keeps each file request in active_ until it ends and ties its callbacks to the token in
 * alive_. A configured variant also holds its running request in DownloadRequest, which blocks a
 * second download and lets a cancel find the first. Stopping cancels the downloads before it
 * releases the configuration they point into.
 */
#include "kit/halvix/assets/AssetsService.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <typeinfo>

#include "kit/halvix/assets/AssetsRequestStatusCode.h"
#include "kit/halvix/assets/AssetsTypes.h"
#include "kit/halvix/assets/AssetsUtility.h"
#include "kit/halvix/assets/Cache.h"
#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/Exceptions.h"
#include "kit/halvix/core/FileUtility.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ReflectionUtility.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/settings/Settings.h"

namespace Halvix::Assets {

namespace fs = std::filesystem;
using Utility::FileUtility;
using Utility::TargetDirectory;

namespace {

// Record drops the oldest entry once this is exceeded, so the 201st record pushes out the first.
constexpr size_t kMaxRecords = 200;

// The text starts with a space so that it can follow a quoted resource name directly; an unnamed
// variant adds nothing to the message.
std::string VariantText(const AssetsResourceVariant& variant) {
  return variant.identifier.empty() ? std::string() : " variant \"" + variant.identifier + "\"";
}

// Reports a bad argument through the error policy first; the request is marked and finished only
// if Exceptions::Throw returns. Callers that have no asset request to fail pass null, and then the
// report is all that happens.
void FailArgument(const std::shared_ptr<AssetRequest>& request, const std::invalid_argument& error) {
  Exceptions::Throw(error);
  if (!request) return;
  request->SetError(error.what());
  request->SetStatusCode(static_cast<int32_t>(AssetsRequestStatusCode::BadWebRequest));
  request->Finish(false);
}

// The hidden partial files a download writes beside its destination (".<name>.<suffix>.part").
bool IsPartialDownload(const fs::path& p) {
  std::string name = p.filename().string();
  // The length test asks for more than a dot, one character and the suffix: ".a.part" has 7
  // characters and passes, while ".part" has 5 and does not.
  return name.size() > 6 && name.front() == '.' && name.ends_with(".part");
}

}  // namespace

AssetsService::AssetsService() {
  AssetsTypes::Register();
}

// alive_ is declared last and so is destroyed first. A download callback that comes while the
// other members go away finds its token expired and returns.
AssetsService::~AssetsService() = default;

int32_t AssetsService::Timeout() const {
  // The fallback serves calls made while no configuration is held, as before the first Resolve or
  // after a stop.
  return configNode_ ? configNode_->timeout : 60000;
}

bool AssetsService::OnInitialize() {
  // A configuration that was put in beforehand is kept, and ClearCache below needs one to know
  // which files are defined.
  if (!configNode_) configNode_ = Config::GetConfigNode<AssetsConfig>();
  // Default variants added before initialisation are lost here, so add them afterwards.
  defaultVariants_.clear();
  ClearCache();
  return true;
}

void AssetsService::OnDeinitialize() {
  defaultVariants_.clear();
  // This walks the configured variants and therefore has to come before configNode_ is reset.
  CancelAllDownloads();
  // Temporary downloads too; no callback of an earlier download runs after this.
  auto active = std::move(active_);
  active_.clear();
  // Replacing the token expires the weak pointers that earlier downloads hold, so the cancels
  // below cannot reach a caller's callback. Downloads started after a new initialisation take the
  // new token.
  alive_ = std::make_shared<bool>(true);
  for (auto& [key, request] : active) request->CancelDownload();
  // Last, because the callbacks of configured downloads hold raw pointers to variants inside this
  // configuration.
  configNode_.reset();
}

// The order of the calls does not set a preference and a duplicate changes nothing, because the
// lookup only asks whether a variant's identifier is in this list.
void AssetsService::AddDefaultVariant(std::string variantIdentifier) {
  defaultVariants_.push_back(std::move(variantIdentifier));
}

// Turns a name into pointers into the configuration, fetching it on first use. They stay valid
// only while that configuration is held and its resource and variant lists do not change. An
// unknown variant leaves as std::invalid_argument, which the callers hand to FailArgument.
AssetsService::Target AssetsService::Resolve(const std::string& resource, const OptionalVariant& variant) {
  if (!configNode_) configNode_ = Config::GetConfigNode<AssetsConfig>();
  AssetsResource& r = configNode_->FindResource(resource);
  // A named variant is sought in the variants list alone, so naming one for a resource without
  // variants throws, even if its default variant has that identifier.
  AssetsResourceVariant& v = variant ? r.GetVariant(*variant) : r.GetVariant(defaultVariants_);
  return {&r, &v};
}

std::string AssetsService::ServerUrl() const {
  // The run's settings file names the asset server of this device; the kit's configuration is the fallback.
  if (auto url = gm::Settings::ServerUrl("assets")) return *url;
  return configNode_ ? configNode_->serverConfig.url : std::string();
}

std::string AssetsService::ServerFileUrl(const AssetsResourceVariant& variant) const {
  const std::string server =
      variant.customServerConfig.url.empty() ? ServerUrl() : variant.customServerConfig.url;
  // Without this check the relative path alone would be taken for an address. Callers catch the
  // exception before they mark the variant as downloading.
  if (server.empty()) throw std::invalid_argument("Server url cannot be empty.");
  return AssetsUtility::CombineUri(server, variant.serverRelativePath);
}

// The file is looked up only after the path and version tests pass. With required version 3, a
// packaged copy of version 2 is refused and one of version 3 or 4 is accepted.
bool AssetsService::PackagedCopyUsable(const AssetsResourceVariant& variant) const {
  return !variant.streamingAssetsPath.empty() &&
         variant.versionInStreamingAssets >= variant.requiredVersion &&
         FileUtility::FileExists(variant.streamingAssetsPath, TargetDirectory::StreamingAssets);
}

// Returns true only when a file was really moved, which tells the caller that an up-to-date copy
// now lies at the current path. A copy that is out of date stays where it is.
bool AssetsService::MoveFromOlderLocation(const AssetsResource& resource, AssetsResourceVariant& variant,
                                          const std::string& v) {
  if (variant.serverRelativePath.empty()) return false;
  // Leading slashes are cut so that "/ui/a.png" and "ui/a.png" name the same older file and the
  // joined path gets a single separator.
  std::string_view relative = variant.serverRelativePath;
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  std::string older = std::string(AssetsUtility::ResourcesRelativePath) + "/" + std::string(relative);
  std::string current = AssetsUtility::GetVariantCachePath(resource, variant);
  // Equal paths mean there is nothing to move, and the usual cache check of the caller handles
  // that file.
  if (older == current || !Cache::IsCachedVersionUpToDate(older, variant.requiredVersion)) return false;
  Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", resource.identifier, v);
  return Cache::MoveFile(older, current);
}

// Called for each tracked download that ends while its token is valid, successful or not. The
// records outlive a stop, since OnDeinitialize does not clear them.
void AssetsService::Record(const AssetFileDownloadRequest& request) {
  records_.push_back({request.FileUrl(), request.StatusCode(), request.IsSuccessful()});
  if (records_.size() > kMaxRecords) records_.pop_front();
}

std::shared_ptr<AssetFileDownloadRequest> AssetsService::StartTracked(const std::string& url,
                                                                      const std::string& relativePath,
                                                                      uint32_t version, Progress progress,
                                                                      FileCallback succeeded,
                                                                      FileCallback failed) {
  auto request = std::make_shared<AssetFileDownloadRequest>(url, relativePath, version, Timeout());
  // Entered before the start, so that the end callback finds the entry to erase whenever it runs.
  // This reference keeps the download alive even when the caller ignores the returned pointer.
  active_[request.get()] = request;
  std::weak_ptr<bool> alive = alive_;
  // Common end of both outcomes. The service's own bookkeeping is finished before the caller's
  // callback runs, so that callback can start another download or stop the service; nothing here
  // uses the service after it.
  auto end = [this, alive](const std::shared_ptr<AssetFileDownloadRequest>& r, const FileCallback& callback) {
    auto token = alive.lock();
    if (!token) return;  // the service was stopped or destroyed: the download was cancelled with it
    Record(*r);
    // Erasing the entry may drop the last other reference to the request, and the callback still
    // needs it.
    auto keep = r;
    active_.erase(r.get());
    // Sets the access time of a fresh file, from which ClearCache measures the retention of
    // temporary files.
    if (r->IsSuccessful()) Cache::TouchFile(r->RelativeSavePath());
    if (callback) callback(r);
  };
  // Progress needs only the token, as it touches no member of the service.
  Progress onProgress = [alive, progress](float p) {
    if (alive.lock() && progress) progress(p);
  };
  request->StartDownload(
      onProgress, [end, succeeded](const std::shared_ptr<AssetFileDownloadRequest>& r) { end(r, succeeded); },
      [end, failed](const std::shared_ptr<AssetFileDownloadRequest>& r) { end(r, failed); });
  return request;
}

// The dynamic type of the request decides how the file is read. Bundles and textures are finished
// here on success and on failure; an empty path counts as a failed load and never reaches the
// loader.
void AssetsService::LoadFromFile(const std::shared_ptr<AssetRequest>& request,
                                 const std::string& absolutePath) {
  request->SetState(AssetRequestState::Loading);
  if (auto bundle = std::dynamic_pointer_cast<BundleRequest>(request)) {
    std::string error;
    bundle->Bundle = absolutePath.empty() ? nullptr : gm::ContentBundle::LoadFromFile(absolutePath, &error);
    if (!bundle->Bundle) {
      // The text stays empty when there was no path to load, and then no warning is written.
      if (!error.empty()) Log::WarningFormat("Bundle {0}: {1}", absolutePath, error);
      bundle->SetStatusCode(static_cast<int32_t>(AssetsRequestStatusCode::ResourceLoadFailed));
      bundle->SetError("Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
    }
    // The outcome is read from the status code, and success does not set it here, so a bundle
    // request must arrive with code 0.
    bundle->Finish(bundle->StatusCode() == 0);
    return;
  }
  if (auto texture = std::dynamic_pointer_cast<TextureRequest>(request)) {
    // The path is already absolute, hence the Global target. A missing result and undecodable
    // bytes end in the same error below.
    auto bytes = absolutePath.empty() ? std::nullopt
                                      : FileUtility::ReadBinaryFile(absolutePath, TargetDirectory::Global);
    auto image = std::make_shared<gm::Texture2D>(1, 1);
    if (!bytes || !image->LoadImage(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())) {
      texture->SetStatusCode(static_cast<int32_t>(AssetsRequestStatusCode::ResourceLoadFailed));
      texture->SetError("Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
      texture->Finish(false);
      return;
    }
    Log::InfoFormat("Loaded Texture from path {0}.", absolutePath);
    texture->LoadedTexture = std::move(image);
    texture->SetStatusCode(0);
    texture->Finish(true);
    return;
  }
  // Reached by a request that is neither a bundle nor a texture. It goes back to Idle and is not
  // finished, so a new request type needs its own branch above.
  request->SetState(AssetRequestState::Idle);
  Exceptions::Throw(std::invalid_argument(
      "Unsupported AssetRequest type: " + Utility::ReflectionUtility::NameOf(typeid(*request)) + "."));
}

// Tries the sources in a fixed order: a bundle in memory, the packaged copy, the cache, then the
// server. The first usable one wins, and except for the download the request can be finished
// before this returns.
void AssetsService::LoadConfigured(const std::shared_ptr<AssetRequest>& request, const std::string& resource,
                                   const OptionalVariant& variant, bool bundle) {
  Target t;
  try {
    t = Resolve(resource, variant);
  } catch (const std::invalid_argument& e) {
    return FailArgument(request, e);
  }
  AssetsResourceVariant& var = *t.variant;
  const std::string v = VariantText(var);
  // A bundle that is already in memory is shared, because loading its file a second time can fail,
  // as the error text in LoadFromFile says.
  if (bundle && !var.resourceName.empty()) {
    if (auto loaded = gm::ContentBundle::FindLoaded(var.resourceName)) {
      Log::InfoFormat("Loading asset bundle \"{0}\" from memory...", var.resourceName);
      // The static cast relies on the flag: only LoadBundle passes true, and it passes a
      // BundleRequest.
      std::static_pointer_cast<BundleRequest>(request)->Bundle = loaded;
      request->Finish(true);
      return;
    }
  }
  if (PackagedCopyUsable(var)) {
    // A higher packaged version is still used, with a warning. Packaged 5 against required 3
    // warns, packaged 3 against 3 does not.
    if (var.versionInStreamingAssets > var.requiredVersion)
      Log::WarningFormat(
          "Resource \"{0}\"{1} version in streaming assets is higher than required. It can cause unexpected "
          "error in future updates.",
          resource, v);
    Log::InfoFormat("Loading resource \"{0}\"{1} from streaming assets...", resource, v);
    return LoadFromFile(
        request, FileUtility::GetGlobalPathToFile(var.streamingAssetsPath, TargetDirectory::StreamingAssets));
  }
  const std::string cachePath = AssetsUtility::GetVariantCachePath(*t.resource, var);
  // The move is tried first. When it succeeds the version check is skipped, since the older file
  // has already passed the same check.
  if (MoveFromOlderLocation(*t.resource, var, v) ||
      Cache::IsCachedVersionUpToDate(cachePath, var.requiredVersion)) {
    Log::InfoFormat("Loading resource \"{0}\"{1} from local cache...", resource, v);
    // The stored file may carry an extension that the cache path lacks, so the real name is asked
    // for before touching and loading.
    std::string file = Cache::CachedFilePath(cachePath).value_or(cachePath);
    Cache::TouchFile(file);
    return LoadFromFile(request, AssetsUtility::GetFilePathInCache(file));
  }
  // Reached only when no local copy is usable. The second request fails at once; it does not wait
  // for the first or share its result.
  if (var.IsDownloading()) {
    request->SetStatusCode(static_cast<int32_t>(AssetsRequestStatusCode::AlreadyDownloading));
    request->SetState(AssetRequestState::Idle);
    request->SetError(
        "Another request is already downloading the resource variant. Check if any request is downloading "
        "the "
        "variant before starting the download. ");
    request->Finish(false);
    return;
  }
  std::string url;
  try {
    // Built before the variant is marked, so that a missing server address does not leave it
    // looking as if it were downloading.
    url = ServerFileUrl(var);
  } catch (const std::invalid_argument& e) {
    return FailArgument(request, e);
  }
  Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource, v);
  // The variant owns the request during the download, so it lives on even if the caller drops the
  // returned pointer. The callbacks below hold it weakly, which avoids a cycle through
  // FileDownloadRequest.
  var.DownloadRequest = request;
  request->SetState(AssetRequestState::Downloading);
  std::weak_ptr<AssetRequest> weak = request;
  AssetsResourceVariant* variantPtr = &var;
  // Empties the variant's slot only if this request still holds it. After a cancel a newer request
  // may be there, and a late callback of the old one must leave it alone.
  auto clear = [variantPtr, weak] {
    auto r = weak.lock();
    if (variantPtr->DownloadRequest == r) variantPtr->DownloadRequest.reset();
  };
  request->FileDownloadRequest = StartTracked(
      url, cachePath, var.requiredVersion,
      [weak](float p) {
        if (auto r = weak.lock(); r && !r->IsDone()) r->SetProgress(p);
      },
      [this, weak, clear](const std::shared_ptr<AssetFileDownloadRequest>& file) {
        // Locked before clear, because the slot may hold the last strong reference and the request
        // is still needed below.
        auto r = weak.lock();
        clear();
        if (!r || r->IsDone()) return;
        LoadFromFile(r, file->DestinationPath());
      },
      [weak, clear](const std::shared_ptr<AssetFileDownloadRequest>& file) {
        auto r = weak.lock();
        clear();
        // A request that is gone or already finished is left as it is, so it cannot end twice.
        if (!r || r->IsDone()) return;
        r->SetError(file->Error());
        r->SetStatusCode(file->StatusCode());
        r->SetState(AssetRequestState::Idle);
        r->Finish(false);
      });
}

// Like LoadConfigured but without a packaged copy or a variant to mark, so two loads of one URL
// are not refused and each starts its own download.
void AssetsService::LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                                  uint32_t version) {
  if (url.empty()) {
    request->SetError("Invalid url ``.");
    request->SetStatusCode(static_cast<int32_t>(AssetsRequestStatusCode::BadWebRequest));
    // An empty URL fails the request directly and does not go through Exceptions::Throw.
    request->Finish(false);
    return;
  }
  bool upToDate = false;
  std::string path = Cache::GetCachedFilePathForUrl(url, version, upToDate);
  if (upToDate) {
    Log::InfoFormat("Will load resource '{0}' from local cache under path '{1}'.", url, path);
    Cache::TouchFile(path);
    return LoadFromFile(request, AssetsUtility::GetFilePathInCache(path));
  }
  Log::InfoFormat("Will download resource '{0}' from remote server.", url);
  request->SetState(AssetRequestState::Downloading);
  // No variant owns this request, so the caller has to keep the returned pointer until the end;
  // once the request is gone, the callbacks do nothing.
  std::weak_ptr<AssetRequest> weak = request;
  request->FileDownloadRequest = StartTracked(
      url, AssetsUtility::GetTemporaryBasePathForUrl(url), version,
      [weak](float p) {
        if (auto r = weak.lock(); r && !r->IsDone()) r->SetProgress(p);
      },
      [this, weak](const std::shared_ptr<AssetFileDownloadRequest>& file) {
        if (auto r = weak.lock(); r && !r->IsDone()) LoadFromFile(r, file->DestinationPath());
      },
      [weak](const std::shared_ptr<AssetFileDownloadRequest>& file) {
        auto r = weak.lock();
        if (!r || r->IsDone()) return;
        r->SetError(file->Error());
        r->SetStatusCode(file->StatusCode());
        r->SetState(AssetRequestState::Idle);
        r->Finish(false);
      });
}

namespace {
// Must run before the load starts, because a load from memory or disk can finish inside the call
// and a later subscriber would miss it. Empty callbacks are left out, as calling one would throw.
template <class R, class C>
void Subscribe(R& request, gm::Event<R*>& finished, gm::Event<R*>& progress, C ended, C progressUpdated) {
  (void)request;
  if (ended) finished.Subscribe([ended](R* r) { ended(r); });
  if (progressUpdated) progress.Subscribe([progressUpdated](R* r) { progressUpdated(r); });
}
}  // namespace

std::shared_ptr<TextureRequest> AssetsService::LoadTexture(const std::string& resource,
                                                           OptionalVariant variant, TextureCallback ended,
                                                           TextureCallback progressUpdated) {
  auto request = std::make_shared<TextureRequest>();
  Subscribe(*request, request->FinishedInternal, request->ProgressUpdatedInternal, ended, progressUpdated);
  // The false skips the search among loaded bundles. The ended callback may run before this method
  // returns.
  LoadConfigured(request, resource, variant, false);
  return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadBundle(const std::string& resource, OptionalVariant variant,
                                                         BundleCallback ended,
                                                         BundleCallback progressUpdated) {
  auto request = std::make_shared<BundleRequest>();
  Subscribe(*request, request->Finished, request->ProgressUpdated, ended, progressUpdated);
  // The true permits the in-memory lookup and promises LoadConfigured a BundleRequest.
  LoadConfigured(request, resource, variant, true);
  return request;
}

std::shared_ptr<TextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url,
                                                                    uint32_t resourceVersion,
                                                                    TextureCallback ended,
                                                                    TextureCallback progressUpdated) {
  auto request = std::make_shared<TextureRequest>();
  Subscribe(*request, request->FinishedInternal, request->ProgressUpdatedInternal, ended, progressUpdated);
  // A local copy or an empty URL can finish the request here, before the caller has the pointer.
  LoadTemporary(request, url, resourceVersion);
  return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadTemporaryBundle(const std::string& url,
                                                                  uint32_t resourceVersion,
                                                                  BundleCallback ended,
                                                                  BundleCallback progressUpdated) {
  auto request = std::make_shared<BundleRequest>();
  Subscribe(*request, request->Finished, request->ProgressUpdated, ended, progressUpdated);
  // Bundles already in memory are not searched for by URL, so a usable cached file goes straight
  // to the bundle loader.
  LoadTemporary(request, url, resourceVersion);
  return request;
}

// Brings a variant into the cache without loading it. A bad name, or a missing server address with
// no usable local copy, is only reported to the error policy, and neither callback runs.
void AssetsService::DownloadResource(const std::string& resource, OptionalVariant variant,
                                     Progress progressChangedTo, FileCallback succeeded,
                                     FileCallback failed) {
  Target t;
  try {
    t = Resolve(resource, variant);
  } catch (const std::invalid_argument& e) {
    return FailArgument(nullptr, e);
  }
  AssetsResourceVariant& var = *t.variant;
  const std::string v = var.identifier.empty() ? std::string() : " variant \"" + var.identifier + "\"";
  const std::string cachePath = AssetsUtility::GetVariantCachePath(*t.resource, var);
  std::string url;
  try {
    url = ServerFileUrl(var);
  } catch (const std::invalid_argument& e) {
    // A missing server address matters only if a download is needed. With a usable copy the method
    // goes on with an empty url, which then appears only in the request given to the callback.
    if (!PackagedCopyUsable(var) && !Cache::IsCachedVersionUpToDate(cachePath, var.requiredVersion))
      return FailArgument(nullptr, e);
  }
  // Answers the caller without a download, through a request that never starts. It captures locals
  // by reference, so it may only be called inside this method. Progress reaches 1 for a refusal
  // too.
  auto finished = [&](bool success, int32_t code) {
    auto r = std::make_shared<AssetFileDownloadRequest>(
        url, Cache::CachedFilePath(cachePath).value_or(cachePath), var.requiredVersion, Timeout());
    r->FinishWithoutDownload(success, code);
    if (progressChangedTo) progressChangedTo(1);
    if (success && succeeded) succeeded(r);
    if (!success && failed) failed(r);
  };
  // Comes before the check below, so that a file moved just now counts as up to date. The result
  // can be ignored because that check looks at the cache itself.
  MoveFromOlderLocation(*t.resource, var, v);
  if (IsResourceUpToDate(resource, variant)) return finished(true, 0);
  // A second download of the variant is refused with its own code, not the 0 of a downloader that never ran.
  if (var.IsDownloading())
    return finished(false, static_cast<int32_t>(AssetsRequestStatusCode::AlreadyDownloading));
  auto request = std::make_shared<AssetRequest>();
  request->SetState(AssetRequestState::Downloading);
  // A plain request takes the slot, which makes this download visible to the load methods, to
  // IsDownloadingResource and to the cancel methods.
  var.DownloadRequest = request;
  Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource, v);
  AssetsResourceVariant* variantPtr = &var;
  std::weak_ptr<AssetRequest> weak = request;
  // Frees the slot and finishes the request. It returns false when the request is gone or already
  // done, and then neither of the caller's callbacks runs.
  auto end = [variantPtr, weak](const std::shared_ptr<AssetFileDownloadRequest>& file, bool success) {
    auto r = weak.lock();
    if (variantPtr->DownloadRequest == r) variantPtr->DownloadRequest.reset();
    if (!r || r->IsDone()) return false;
    if (!success) r->SetError(file->Error());
    r->SetStatusCode(success ? 0 : file->StatusCode());
    r->Finish(success);
    return true;
  };
  request->FileDownloadRequest = StartTracked(
      url, cachePath, var.requiredVersion,
      [weak, progressChangedTo](float p) {
        if (auto r = weak.lock()) r->SetProgress(p);
        if (progressChangedTo) progressChangedTo(p);
      },
      [end, succeeded](const std::shared_ptr<AssetFileDownloadRequest>& file) {
        if (end(file, true) && succeeded) succeeded(file);
      },
      [end, failed](const std::shared_ptr<AssetFileDownloadRequest>& file) {
        if (end(file, false) && failed) failed(file);
      });
}

// With an empty URL the failed callback receives null, so it must not use its argument unchecked.
// A usable cached file is answered at once through a request that never starts.
void AssetsService::DownloadTemporaryResource(const std::string& url, uint32_t resourceVersion,
                                              Progress progressChangedTo, FileCallback succeeded,
                                              FileCallback failed) {
  if (url.empty()) {
    Log::Error("Invalid url `" + url + "`.");
    if (progressChangedTo) progressChangedTo(1);
    if (failed) failed(nullptr);
    return;
  }
  bool upToDate = false;
  std::string path = Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate);
  if (upToDate) {
    auto r = std::make_shared<AssetFileDownloadRequest>(url, path, resourceVersion, Timeout());
    r->FinishWithoutDownload(true, 0);
    Cache::TouchFile(path);
    if (progressChangedTo) progressChangedTo(1);
    if (succeeded) succeeded(r);
    return;
  }
  Log::InfoFormat("Downloading resource \"{0}\" from remote server...", url);
  // The returned request can be dropped because active_ holds it. No variant knows of this
  // download, so CancelAllDownloads does not reach it, but OnDeinitialize does.
  StartTracked(url, AssetsUtility::GetTemporaryBasePathForUrl(url), resourceVersion,
               std::move(progressChangedTo), std::move(succeeded), std::move(failed));
}

// A packaged copy is enough, even with nothing in the cache. A failed lookup is reported and gives
// false, the same answer as an outdated copy.
bool AssetsService::IsResourceUpToDate(const std::string& resource, OptionalVariant variant) {
  try {
    Target t = Resolve(resource, variant);
    return PackagedCopyUsable(*t.variant) ||
           Cache::IsCachedVersionUpToDate(AssetsUtility::GetVariantCachePath(*t.resource, *t.variant),
                                          t.variant->requiredVersion);
  } catch (const std::invalid_argument& e) {
    FailArgument(nullptr, e);
    return false;
  }
}

bool AssetsService::IsTemporaryResourceUpToDate(const std::string& url, uint32_t resourceVersion) {
  bool upToDate = false;
  // The path is of no interest here; only the flag set through the last argument counts.
  Cache::GetCachedFilePathForUrl(url, resourceVersion, upToDate);
  return upToDate;
}

// Covers configured variants only; downloads by URL have no slot to look at.
bool AssetsService::IsDownloadingResource(const std::string& resource, OptionalVariant variant) {
  return GetCurrentDownloadRequest(resource, variant) != nullptr;
}

// The result is a plain AssetRequest for DownloadResource and a texture or bundle request for a
// load. Null means either no download or a failed lookup.
std::shared_ptr<AssetRequest> AssetsService::GetCurrentDownloadRequest(const std::string& resource,
                                                                       OptionalVariant variant) {
  try {
    return Resolve(resource, variant).variant->DownloadRequest;
  } catch (const std::invalid_argument& e) {
    FailArgument(nullptr, e);
    return nullptr;
  }
}

void AssetsService::CancelDownload(const std::string& resource, OptionalVariant variant) {
  Target t;
  try {
    t = Resolve(resource, variant);
  } catch (const std::invalid_argument& e) {
    return FailArgument(nullptr, e);
  }
  // This copy keeps the request alive after the slot is emptied.
  auto request = t.variant->DownloadRequest;
  if (!request) {
    if (variant)
      Log::WarningFormat(
          "There is no asset download request being active for the resource: {0} with variant {1}.", resource,
          *variant);
    else
      Log::WarningFormat("There is no asset download request being active for the resource: {0}.", resource);
    return;
  }
  if (request->State() != AssetRequestState::Downloading) return;
  // Emptied before the cancel, so that a callback run by it finds the variant free and a download
  // it starts is not wiped out here.
  t.variant->DownloadRequest.reset();
  request->CancelDownload();
}

// Handles configured resources only and does nothing without a configuration. A resource with
// variants has its default variant skipped, since Resolve never hands that one out.
void AssetsService::CancelAllDownloads() {
  if (!configNode_) return;
  for (auto& r : configNode_->resources) {
    auto cancel = [&](AssetsResourceVariant& v) {
      auto request = v.DownloadRequest;
      if (!request || request->State() != AssetRequestState::Downloading) return;
      v.DownloadRequest.reset();
      request->CancelDownload();
    };
    if (r.HasVariants())
      for (auto& v : r.variants) cancel(v);
    else
      cancel(r.defaultVariant);
  }
}

void AssetsService::DeleteCachedResource(const std::string& resource, OptionalVariant variant) {
  try {
    Target t = Resolve(resource, variant);
    // Removes the cached copy only. With a usable packaged copy the resource still counts as up to
    // date afterwards.
    Cache::DeleteFile(AssetsUtility::GetVariantCachePath(*t.resource, *t.variant), true);
  } catch (const std::invalid_argument& e) {
    FailArgument(nullptr, e);
  }
}

void AssetsService::DeleteTemporaryResource(const std::string& url) {
  // The path depends on the URL alone, so every version of a URL shares one cache entry.
  Cache::DeleteFile(AssetsUtility::GetTemporaryBasePathForUrl(url), true);
}

// Gives a path even when nothing is cached, then without the recorded extension, so a result does
// not prove that the file exists. Only a failed lookup gives an empty string.
std::string AssetsService::GetCachedResourcePath(const std::string& resource, OptionalVariant variant) {
  try {
    Target t = Resolve(resource, variant);
    std::string base = AssetsUtility::GetVariantCachePath(*t.resource, *t.variant);
    return AssetsUtility::GetFilePathInCache(Cache::CachedFilePath(base).value_or(base));
  } catch (const std::invalid_argument& e) {
    FailArgument(nullptr, e);
    return {};
  }
}

// Checks presence but not the version, so an outdated file is returned too;
// IsTemporaryResourceUpToDate answers that question.
std::optional<std::string> AssetsService::GetCachedTemporaryResourcePath(const std::string& url) {
  auto file = Cache::CachedFilePath(AssetsUtility::GetTemporaryBasePathForUrl(url));
  if (!file) return std::nullopt;
  return AssetsUtility::GetFilePathInCache(*file);
}

namespace {
// Whether a cache folder exists, asked without resolving the application's folders (which creates some).
bool CacheFolderExists(std::string_view folder) {
  std::error_code ec;
  return fs::is_directory(gm::AppFolders::Persistent() / folder, ec);
}
}  // namespace

// Call it while no download runs, because the partial file of a running one matches the sweep as
// well. If neither cache folder exists, it returns early and creates none.
void AssetsService::ClearCache() {
  if (!configNode_) configNode_ = Config::GetConfigNode<AssetsConfig>();
  if (!CacheFolderExists(AssetsUtility::ResourcesRelativePath) &&
      !CacheFolderExists(AssetsUtility::TemporaryFilesRelativePath))
    return;
  // Partial files of downloads a killed run left behind.
  for (std::string_view folder :
       {AssetsUtility::ResourcesRelativePath, AssetsUtility::TemporaryFilesRelativePath}) {
    std::string root = AssetsUtility::GetFilePathInCache(folder);
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) continue;
    // Collected first and removed after the walk, so that the directory is not changed under the
    // iterator.
    std::vector<fs::path> partial;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && IsPartialDownload(it->path())) partial.push_back(it->path());
    for (auto& p : partial) {
      Log::InfoFormat("Removed partial download from the cache: {0}", p.filename().string());
      // The error code overload does not throw, so a file that cannot be removed is skipped and
      // the rest are still tried.
      fs::remove(p, ec);
    }
  }

  // Holds the cache path of each configured variant both as computed and with its stored
  // extension, so that a listed file matches in either form.
  std::set<std::string> defined;
  for (auto& r : configNode_->resources) {
    auto keep = [&](const AssetsResourceVariant& v) {
      std::string base = AssetsUtility::GetVariantCachePath(r, v);
      defined.insert(base);
      if (auto file = Cache::CachedFilePath(base)) defined.insert(*file);
    };
    if (r.HasVariants())
      for (auto& v : r.variants) keep(v);
    else
      keep(r.defaultVariant);
  }
  for (const std::string& file : Cache::GetFilesInDirectory(AssetsUtility::ResourcesRelativePath)) {
    if (defined.count(file)) continue;
    Log::InfoFormat("Removed undefined assets resource from the cache: {0}", file);
    Cache::DeleteFile(file, true);
  }

  const auto now = gm::WallClock::Now();
  const auto retention = configNode_->TemporaryResourcesRetentionTimeSpan();
  for (const std::string& file : Cache::GetFilesInDirectory(AssetsUtility::TemporaryFilesRelativePath)) {
    // A meta whose file is gone has no access time and counts as expired.
    auto access = Cache::GetLastAccessTimeToFile(file);
    // The limit itself is inside the retention: with 7 days, a file last used exactly 7 days ago
    // stays and one a second older goes.
    if (access && now - *access <= retention) continue;
    Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", file);
    Cache::DeleteFile(file, false);
  }
}

gm::Json AssetsService::Report() const {
  gm::Json cached = gm::Json::array();
  for (std::string_view folder :
       {AssetsUtility::ResourcesRelativePath, AssetsUtility::TemporaryFilesRelativePath}) {
    // Skipping an absent folder here keeps a mere report from creating it.
    if (!CacheFolderExists(folder)) continue;
    for (const auto& e : Cache::GetEntriesInDirectory(folder)) {
      // Entries without a meta have no version or type to show and are left out.
      if (!e.meta) continue;
      cached.push_back({{"path", e.basePath + e.meta->fileExtension},
                        {"version", e.meta->fileVersion},
                        {"mime", e.meta->mimeType}});
    }
  }
  // Covers tracked downloads only; answers from a local copy and refused calls never reach Record.
  gm::Json requests = gm::Json::array();
  for (const auto& r : records_)
    requests.push_back({{"url", r.url}, {"code", r.statusCode}, {"successful", r.successful}});
  return {{"cached", cached}, {"requests", requests}};
}

}  // namespace Halvix::Assets
