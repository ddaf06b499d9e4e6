/*
 * Tests resources named in the configuration, from choosing a variant to the loaded texture or
 * bundle. A load can be served by a bundle already in memory, the packaged copy, the cache under
 * AssetBundles or the server, and the tests tell these apart by image size, console lines and the
 * server's hit counts. They edit config_ between loads, and the service sees the change because it
 * shares that object. Loads served locally or refused are done when the call returns, while
 * downloads need Pump to finish.
 */
#include "AssetsFixture.h"
#include "kit/halvix/assets/AssetsUtility.h"
#include "kit/halvix/assets/Cache.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/ContentBundle.h"
#include "platform/settings/Settings.h"

namespace Halvix::Assets {
namespace {

namespace fs = std::filesystem;
using ConfiguredResourceTest = AssetsFixture;

// The size marks where an image came from, since each copy in a test can be given its own width.
std::string Jpeg(int w, int h) {
  gm::Texture2D t(w, h);
  t.Fill(gm::Color{0.9f, 0.1f, 0.1f, 1});
  auto bytes = t.EncodeToJPG();
  return std::string(bytes.begin(), bytes.end());
}

// Adds two resources to the configuration. "rim" has just a default variant and is resources[0],
// which the tests index directly; "garage" has the variants "low" and "high" and no usable default
// until one is named.
class ConfiguredResources : public AssetsFixture {
 protected:
  void SetUp() override {
    AssetsFixture::SetUp();
    AssetsResource rim;
    rim.identifier = "rim";
    rim.defaultVariant.serverRelativePath = "/rim.jpg";
    // The required version 2 is above the packaged 1, so unless a test changes this, "rim" has to
    // come from the cache or the server.
    rim.defaultVariant.requiredVersion = 2;
    rim.defaultVariant.streamingAssetsPath = "Packed/rim.jpg";
    rim.defaultVariant.versionInStreamingAssets = 1;
    config_->resources.push_back(rim);

    AssetsResource garage;
    garage.identifier = "garage";
    for (const char* q : {"low", "high"}) {
      AssetsResourceVariant v;
      v.identifier = q;
      v.resourceName = std::string("garage-") + q;
      v.serverRelativePath = std::string("garage-") + q + ".bundle";
      garage.variants.push_back(v);
    }
    config_->resources.push_back(garage);
    server_.Put("rim.jpg", Jpeg(6, 3), "image/jpeg");
  }
  // Loaded bundles are kept in a process-wide list, not in the service. Left there, they could
  // answer a later test's LoadBundle from memory.
  void TearDown() override {
    for (auto& b : gm::ContentBundle::AllLoaded()) b->Unload();
    AssetsFixture::TearDown();
  }
  // Returns the bytes of a real bundle file, so a test can put them on the server or straight into
  // the cache.
  std::string Bundle(const std::string& name) {
    fs::path file = root_ / (name + ".bundle");
    EXPECT_TRUE(gm::ContentBundle::Write(file, name, {{"Textures/a.png", {1, 2, 3}}}));
    return Slurp(file);
  }
  // The result of Pump is not checked here, so after a timeout the request comes back unfinished;
  // callers have to test it.
  std::shared_ptr<TextureRequest> Load(const std::string& resource,
                                       AssetsService::OptionalVariant variant = {}) {
    auto r = service_->LoadTexture(resource, variant);
    Pump([&] { return r->IsDone(); });
    return r;
  }
};

TEST_F(ConfiguredResources, PackagedThenCachedThenRemote) {
  // Packaged copy in a high enough version: no request, with the warning for a higher version.
  Put(assets() / "Packed/rim.jpg", Jpeg(2, 2));
  // Equal versions are enough: packaged 2 meets required 2.
  config_->resources[0].defaultVariant.versionInStreamingAssets = 2;
  EXPECT_TRUE(service_->IsResourceUpToDate("rim"));
  config_->resources[0].defaultVariant.versionInStreamingAssets = 3;
  auto packaged = Load("rim");
  ASSERT_TRUE(packaged->IsSuccessful());
  EXPECT_EQ(packaged->LoadedTexture->width(), 2);
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Warning, "version in streaming assets is higher than required"));
  EXPECT_EQ(server_.Hits("/files/rim.jpg"), 0);

  // Packaged copy too old: the server's, stored with the MIME type's extension and then counted current.
  config_->resources[0].defaultVariant.versionInStreamingAssets = 1;
  EXPECT_FALSE(service_->IsResourceUpToDate("rim"));
  auto remote = Load("rim");
  ASSERT_TRUE(remote->IsSuccessful()) << remote->Error();
  EXPECT_EQ(remote->LoadedTexture->width(), 6);
  // JPEG is lossy, so the colour is compared with a tolerance.
  EXPECT_NEAR(remote->LoadedTexture->GetPixel(0, 0).r, 0.9f, 0.05f);
  EXPECT_EQ(server_.Hits("/files/rim.jpg"), 1);
  EXPECT_TRUE(fs::exists(persistent() / "AssetBundles/rim.jpg"));
  // The meta records the version the configuration required, 2, which is what makes the next load
  // use the cache.
  EXPECT_EQ(Cache::LoadFileMeta("AssetBundles/rim.meta")->fileVersion, 2u);
  EXPECT_TRUE(service_->IsResourceUpToDate("rim"));
  EXPECT_EQ(service_->GetCachedResourcePath("rim"),
            AssetsUtility::GetFilePathInCache("AssetBundles/rim.jpg"));

  auto cached = Load("rim");
  ASSERT_TRUE(cached->IsSuccessful());
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info, "Loading resource \"rim\" from local cache..."));
  EXPECT_EQ(server_.Hits("/files/rim.jpg"), 1);

  // An image the decoders refuse.
  server_.Put("rim.jpg", "garbage", "image/jpeg");
  // Version 5 is above both the cached 2 and the packaged 1, which forces a new download.
  config_->resources[0].defaultVariant.requiredVersion = 5;
  auto broken = Load("rim");
  EXPECT_FALSE(broken->IsSuccessful());
  // The transfer itself worked, so the request keeps 200 although decoding failed; the status code
  // alone does not show success.
  EXPECT_EQ(broken->StatusCode(), 200);
}

TEST_F(ConfiguredResources, SecondDownloadOfAVariantIsRefusedWith402) {
  config_->timeout = 5000;
  server_.Put("slow.jpg", Jpeg(64, 64), "image/jpeg");
  // Relative to the base ending in /files/, this leads to the server's /slow/ path, so the first
  // download is still running when the others ask.
  config_->resources[0].defaultVariant.serverRelativePath = "../slow/slow.jpg";
  auto first = service_->LoadTexture("rim");
  EXPECT_EQ(first->State(), AssetRequestState::Downloading);
  EXPECT_TRUE(service_->IsDownloadingResource("rim"));
  auto second = service_->LoadTexture("rim");
  ASSERT_TRUE(second->IsDone());
  EXPECT_EQ(second->StatusCode(), 402);
  // The refused request never started, hence Idle while it is already done.
  EXPECT_EQ(second->State(), AssetRequestState::Idle);
  int refused = 0, code = -1;
  // The failure callback runs inside the call, so the captured locals are still alive and can be
  // read without Pump.
  service_->DownloadResource("rim", {}, {}, {}, [&](const auto& r) {
    ++refused;
    code = r->StatusCode();
  });
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(code, 402);
  ASSERT_TRUE(Pump([&] { return first->IsDone(); }));
  EXPECT_TRUE(first->IsSuccessful()) << first->Error();
  EXPECT_FALSE(service_->IsDownloadingResource("rim"));

  // Cancelling a running download ends it with 499 and leaves no file.
  config_->resources[0].defaultVariant.requiredVersion = 9;
  // Version 9 makes the copy just stored, version 2, too old, so this load starts a transfer that
  // can be cancelled.
  auto cancelled = service_->LoadTexture("rim");
  service_->CancelDownload("rim");
  // Cancelling finishes the request before CancelDownload returns; no Pump is needed.
  EXPECT_EQ(cancelled->StatusCode(), 499);
  EXPECT_FALSE(service_->IsDownloadingResource("rim"));
  // With nothing running any more, a second cancel only warns.
  service_->CancelDownload("rim");
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning,
                                "There is no asset download request being active for the resource: rim."));
}

TEST_F(ConfiguredResources, VariantsBundlesAndArgumentErrors) {
  server_.Put("garage-high.bundle", Bundle("garage-high"), "application/octet-stream");
  // Without a matching default variant the resource cannot be chosen.
  EXPECT_EQ(service_->LoadBundle("garage")->StatusCode(), 400);
  EXPECT_FALSE(service_->LoadBundle("garage")->IsSuccessful());
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "None from default variants were found."));
  EXPECT_EQ(service_->LoadBundle("nothing")->StatusCode(), 400);
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Error, "Could not find resource named \"nothing\" in Assets config."));

  // "garage" has no "medium", so that default is passed over and "high" is chosen.
  service_->AddDefaultVariant("medium");
  service_->AddDefaultVariant("high");
  auto bundle = service_->LoadBundle("garage");
  ASSERT_TRUE(Pump([&] { return bundle->IsDone(); }));
  ASSERT_TRUE(bundle->IsSuccessful()) << bundle->Error();
  EXPECT_EQ(bundle->Bundle->bundleName(), "garage-high");
  // A variant is stored as resource/variant. The name has no extension because
  // application/octet-stream is not in the MIME table.
  EXPECT_TRUE(fs::exists(persistent() / "AssetBundles/garage/high"));
  // Loaded already: from memory, no new request.
  auto again = service_->LoadBundle("garage", "high");
  EXPECT_TRUE(again->IsSuccessful());
  EXPECT_EQ(again->Bundle, bundle->Bundle);
  EXPECT_EQ(server_.Hits("/files/garage-high.bundle"), 1);

  // A variant that is not configured, and a missing server.
  EXPECT_EQ(service_->LoadBundle("garage", "ultra")->StatusCode(), 400);
  config_->serverConfig.url.clear();
  // "low" was neither loaded nor cached, so it needs the server and fails on the empty address.
  EXPECT_EQ(service_->LoadBundle("garage", "low")->StatusCode(), 400);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Server url cannot be empty."));
}

// The older location is the variant's server path under AssetBundles, with ".meta" added to the
// full file name. After the move the pair is garage/low and garage/low.meta, and the load
// completes at once with no request.
TEST_F(ConfiguredResources, CopyAtTheOlderLocationIsMovedToTheVariantsPath) {
  Put(persistent() / "AssetBundles/garage-low.bundle", Bundle("garage-low"));
  Put(persistent() / "AssetBundles/garage-low.bundle.meta",
      R"({"fileVersion":1,"mimeType":"","fileExtension":""})");
  auto bundle = service_->LoadBundle("garage", "low");
  ASSERT_TRUE(bundle->IsSuccessful()) << bundle->Error();
  EXPECT_EQ(bundle->Bundle->bundleName(), "garage-low");
  EXPECT_TRUE(
      console_.Contains(gm::LogLevel::Info, "Moving resource \"garage\" variant \"low\" to the new path..."));
  EXPECT_TRUE(fs::exists(persistent() / "AssetBundles/garage/low"));
  EXPECT_TRUE(fs::exists(persistent() / "AssetBundles/garage/low.meta"));
  EXPECT_FALSE(fs::exists(persistent() / "AssetBundles/garage-low.bundle"));
  EXPECT_EQ(server_.Hits("/files/garage-low.bundle"), 0);
  EXPECT_TRUE(service_->IsResourceUpToDate("garage", "low"));
}

TEST_F(ConfiguredResources, TheSettingsFileNamesTheAssetServer) {
  // An address where nothing is expected to answer, so a successful load has to have used the one
  // from the settings.
  config_->serverConfig.url = "http://127.0.0.1:1/nowhere/";
  EXPECT_EQ(service_->ServerUrl(), "http://127.0.0.1:1/nowhere/");
  std::string error;
  // This address has no slash at its end, unlike the fixture's; "/rim.jpg" must still come out as
  // /files/rim.jpg.
  ASSERT_TRUE(gm::Settings::LoadText(R"({"servers": {"assets": ")" + server_.Url("/files") + "\"}}", error))
      << error;
  EXPECT_EQ(service_->ServerUrl(), server_.Url("/files"));
  auto remote = Load("rim");
  EXPECT_TRUE(remote->IsSuccessful()) << remote->Error();
  EXPECT_EQ(server_.Hits("/files/rim.jpg"), 1);
  // The settings are process-wide and would otherwise redirect the service in later tests.
  gm::Settings::Reset();
}

// Initialize compares the cache with the configuration: "retired" is not configured and goes,
// folder included, while the cached "rim" stays current.
TEST_F(ConfiguredResources, StartUpRemovesUndefinedResourcesOnly) {
  ASSERT_TRUE(Pump([&] { return Load("rim")->IsDone(); }));
  Put(persistent() / "AssetBundles/retired/pack", "old");
  Put(persistent() / "AssetBundles/retired/pack.meta",
      R"({"fileVersion":1,"mimeType":"","fileExtension":""})");
  service_->Initialize();
  EXPECT_FALSE(fs::exists(persistent() / "AssetBundles/retired"));
  EXPECT_TRUE(service_->IsResourceUpToDate("rim"));
  EXPECT_TRUE(console_.Contains(
      gm::LogLevel::Info, "Removed undefined assets resource from the cache: AssetBundles/retired/pack"));
}

}  // namespace
}  // namespace Halvix::Assets
