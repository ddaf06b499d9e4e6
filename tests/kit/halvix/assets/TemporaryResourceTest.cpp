/*
 * Tests resources fetched by URL alone, kept in Temp under a name made from the URL, with the
 * extension of the MIME type and a meta holding the version. A download is started, Pump runs the
 * main-thread queue until a callback reports, and the test then looks at the request, the files on
 * disk and the server's hit count. Later tests cover what must not remain in Temp: partial files
 * after an error, a timeout, a cancel or a killed process, and files unused for too long. Answers
 * from the cache arrive inside the call, without Pump.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AssetsFixture.h"
#include "kit/halvix/assets/AssetsUtility.h"
#include "kit/halvix/assets/Cache.h"
#include "platform/core/WallClock.h"
#include "platform/render/Texture2D.h"

namespace Halvix::Assets {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TemporaryResourceTest = AssetsFixture;

// The same size has to encode to the same bytes each time, because stored files are compared with
// a fresh encoding.
std::string Png(int w, int h) {
  gm::Texture2D t(w, h);
  t.Fill(gm::Color{0.2f, 0.4f, 0.6f, 1});
  auto bytes = t.EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(TemporaryResourceTest, DownloadIsStoredByMimeTypeAndReusedWhileCurrent) {
  server_.Put("banner.png", Png(4, 2), "image/png");
  const std::string url = server_.Url("/files/banner.png");
  auto first = DownloadTemporary(url, 2);
  ASSERT_TRUE(Finish(first));
  ASSERT_EQ(first->succeeded, 1);
  const std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
  EXPECT_EQ(first->request->DownloadedFileLocation(), base + ".png");
  // A finished download reports asset code 0, not the HTTP status 200.
  EXPECT_EQ(first->request->StatusCode(), 0);
  EXPECT_TRUE(first->request->IsSuccessful());
  EXPECT_EQ(Slurp(persistent() / (base + ".png")), Png(4, 2));
  // The data must be only under the name with the extension; a copy under the bare name would be a
  // leftover.
  EXPECT_FALSE(fs::exists(persistent() / base));
  auto meta = Cache::LoadFileMeta(base + ".meta");
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->fileVersion, 2u);
  EXPECT_EQ(meta->mimeType, "image/png");
  EXPECT_EQ(meta->fileExtension, ".png");
  EXPECT_EQ(service_->GetCachedTemporaryResourcePath(url).value_or(""),
            AssetsUtility::GetFilePathInCache(base + ".png"));

  // Current (equal or lower version asked): served at once, with no request.
  for (uint32_t version : {2u, 1u}) {
    // Stored version 2 satisfies requests for 2 and for 1, and the callback has already run when
    // the call returns.
    auto again = DownloadTemporary(url, version);
    EXPECT_EQ(again->succeeded, 1);
    EXPECT_EQ(again->lastProgress, 1.0f);
    EXPECT_EQ(again->request->DestinationPath(), AssetsUtility::GetFilePathInCache(base + ".png"));
    EXPECT_TRUE(again->request->IsSuccessful());
  }
  EXPECT_EQ(server_.Hits("/files/banner.png"), 1);

  // A newer version replaces the file and its meta; a texture loads from the cache.
  server_.Put("banner.png", Png(8, 8), "image/png");
  // Asking for 3 when 2 is stored is what triggers the second request; changed content on the
  // server alone would go unnoticed.
  auto newer = DownloadTemporary(url, 3);
  ASSERT_TRUE(Finish(newer));
  EXPECT_EQ(server_.Hits("/files/banner.png"), 2);
  EXPECT_EQ(Cache::LoadFileMeta(base + ".meta")->fileVersion, 3u);
  EXPECT_EQ(Slurp(persistent() / (base + ".png")), Png(8, 8));
  // Version 3 is in the cache, so the texture is ready at once and keeps its own image while
  // version 4 is fetched below.
  auto texture = service_->LoadTemporaryTexture(url, 3);
  ASSERT_TRUE(texture->IsDone());
  // Not current in a higher version: downloaded, then loaded.
  auto downloading = service_->LoadTemporaryTexture(url, 4);
  EXPECT_EQ(downloading->State(), AssetRequestState::Downloading);
  ASSERT_TRUE(Pump([&] { return downloading->IsDone(); }));
  EXPECT_TRUE(downloading->IsSuccessful());
  ASSERT_TRUE(texture->IsSuccessful());
  EXPECT_EQ(texture->LoadedTexture->width(), 8);
  EXPECT_EQ(server_.Hits("/files/banner.png"), 3);

  service_->DeleteTemporaryResource(url);
  // Deleting takes the meta along with the data file.
  EXPECT_EQ(FilesUnder(temp()), 0u);
  EXPECT_FALSE(service_->IsTemporaryResourceUpToDate(url, 1));
}

TEST_F(TemporaryResourceTest, UnknownMimeIsKeptWithoutExtension) {
  server_.Put("clip.mp4", "not really a video", "video/mp4");
  // The /mime/ path makes the server answer with the type written in the URL instead of the one
  // given to Put. The ".mp4" in the URL must not influence the stored name.
  const std::string url = server_.Url("/mime/application/x-unknown/clip.mp4");
  auto o = DownloadTemporary(url);
  ASSERT_TRUE(Finish(o));
  ASSERT_EQ(o->succeeded, 1);
  const std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
  EXPECT_EQ(o->request->DownloadedFileLocation(), base);
  EXPECT_EQ(Slurp(persistent() / base), "not really a video");
  EXPECT_EQ(Cache::LoadFileMeta(base + ".meta")->mimeType, "application/x-unknown");
  EXPECT_EQ(Cache::LoadFileMeta(base + ".meta")->fileExtension, "");
  EXPECT_TRUE(service_->IsTemporaryResourceUpToDate(url, 1));
}

// The type decides the file name, so a new version can land beside the old file instead of over
// it. The sequence is .png for version 1, .gif for 2 and no extension for 3, and after each step
// the previous file has to be gone.
TEST_F(TemporaryResourceTest, ANewVersionUnderAnotherTypeLeavesOneFile) {
  server_.Put("pic", Png(1, 1), "image/png");
  const std::string url = server_.Url("/files/pic");
  const std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
  ASSERT_TRUE(Finish(DownloadTemporary(url, 1)));
  EXPECT_TRUE(fs::exists(persistent() / (base + ".png")));
  for (auto [type, extension] : {std::pair{"image/gif", ".gif"}, std::pair{"application/x-other", ""}}) {
    server_.Put("pic", "v2", type);
    // Each round asks for a version above the stored one: 2 for the GIF, then 3 for the unknown
    // type. Otherwise the cached file would be returned.
    auto o = DownloadTemporary(url, std::string(extension).empty() ? 3 : 2);
    ASSERT_TRUE(Finish(o));
    EXPECT_EQ(o->request->DownloadedFileLocation(), base + extension);
    EXPECT_EQ(FilesUnder(temp()), 2u) << type;  // the file and its meta
    EXPECT_EQ(service_->GetCachedTemporaryResourcePath(url).value_or(""),
              AssetsUtility::GetFilePathInCache(base + extension));
  }
}

TEST_F(TemporaryResourceTest, ServerFailuresGiveTheirAssetCodesAndLeaveNothing) {
  struct Case {
    const char* path;
    int32_t downloader, asset;
  } cases[] = {
      {"/status/404/a.png", 400, 400}, {"/status/503/a.png", 500, 500}, {"/files/missing.png", 400, 400}};
  for (auto c : cases) {
    auto o = DownloadTemporary(server_.Url(c.path));
    ASSERT_TRUE(Finish(o)) << c.path;
    ASSERT_EQ(o->failed, 1) << c.path;
    // The downloader has already reduced the HTTP status to a class: 404 gives 400 and 503 gives
    // 500.
    EXPECT_EQ(o->request->Downloader().StatusCode(), c.downloader) << c.path;
    EXPECT_EQ(o->request->StatusCode(), c.asset) << c.path;
    EXPECT_FALSE(o->request->IsSuccessful());
    EXPECT_EQ(FilesUnder(temp()), 0u) << c.path;
  }
  ASSERT_EQ(service_->Requests().size(), 3u);
  // The log keeps failed requests in the order they were made, so index 1 is the 503 case.
  EXPECT_EQ(service_->Requests()[1].statusCode, 500);
  auto report = service_->Report();
  EXPECT_EQ(report["requests"][0]["code"], 400);
  EXPECT_TRUE(report["cached"].empty());
}

// The server sends part of the body and then holds the connection, so the 800 ms limit is what
// ends the download.
TEST_F(TemporaryResourceTest, StalledDownloadTimesOutWithNothingInTheCache) {
  config_->timeout = 800;
  server_.Put("big.mp4", std::string(256 * 1024, 'v'), "video/mp4");
  auto o = DownloadTemporary(server_.Url("/stall/big.mp4"));
  ASSERT_TRUE(Finish(o));
  ASSERT_EQ(o->failed, 1);
  EXPECT_EQ(o->request->Downloader().StatusCode(), 2);
  EXPECT_EQ(o->request->Downloader().Error(), "Request timed out.");
  // Downloader code 2, the timeout, becomes the general asset code 1.
  EXPECT_EQ(o->request->StatusCode(), 1);
  EXPECT_GT(server_.StalledBytesSent(), 0u);
  // The partial file may go a little after the failure is reported, so its removal is waited for.
  EXPECT_TRUE(Pump([&] { return FilesUnder(temp()) == 0; }, 5s));
}

TEST_F(TemporaryResourceTest, HostileLastSegmentsStayInsideTemp) {
  const std::string longName(300, 'n');
  // The server stores this under the decoded name. In the URL the slashes and the question mark
  // are percent-encoded, so the whole name is one segment until it is decoded.
  server_.Put("../../x?.mp4", "evil", "video/mp4");
  server_.Put(longName + ".mp4", "long", "video/mp4");
  for (const std::string& path : {std::string("/files/..%2F..%2Fx%3F.mp4"), "/files/" + longName + ".mp4"}) {
    auto o = DownloadTemporary(server_.Url(path));
    ASSERT_TRUE(Finish(o)) << path;
    ASSERT_EQ(o->succeeded, 1) << path;
    fs::path file = o->request->DestinationPath();
    EXPECT_EQ(file.parent_path(), fs::path(persistent() / "Temp").lexically_normal()) << path;
    // The 300-character name must arrive shortened, with room left for the hash and extension.
    EXPECT_LT(file.filename().string().size(), 100u);
    EXPECT_TRUE(fs::is_regular_file(file));
  }
  // Counting from persistent() as well shows that nothing was written outside Temp.
  EXPECT_EQ(FilesUnder(persistent()), 4u);  // two files, two metas, all in Temp
  EXPECT_EQ(FilesUnder(temp()), 4u);
}

TEST_F(TemporaryResourceTest, EmptyUrlFailsWithNoRequest) {
  auto o = DownloadTemporary("");
  EXPECT_EQ(o->failed, 1);
  // No request object is made for an empty URL, so failure callbacks must accept null. Progress
  // still ends at 1.
  EXPECT_TRUE(o->nullRequest);
  EXPECT_EQ(o->lastProgress, 1.0f);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Invalid url ``."));
}

TEST_F(TemporaryResourceTest, DeinitializeCancelsTemporaryDownloadsSilently) {
  config_->timeout = 60000;  // only the cancel can end it within the test
  server_.Put("big.mp4", std::string(256 * 1024, 'v'), "video/mp4");
  server_.Put("big.png", std::string(256 * 1024, 'p'), "image/png");
  service_->Initialize();
  auto o = DownloadTemporary(server_.Url("/stall/big.mp4"));
  // A texture request holds its download itself: the service's tracking must still reach it.
  auto texture = service_->LoadTemporaryTexture(server_.Url("/stall/big.png"), 1);
  // Both transfers must be running with a partial file each before the cancel; an earlier cancel
  // would have nothing to clean up.
  ASSERT_TRUE(Pump([&] {
    return server_.Hits("/stall/big.mp4") + server_.Hits("/stall/big.png") == 2 && FilesUnder(temp()) == 2;
  }));
  service_->Deinitialize();
  // The transfers are cancelled (the server still holds them open): their partial files go and nothing
  // reports, also once the service is gone.
  EXPECT_TRUE(Pump([&] { return FilesUnder(temp()) == 0; }, 5s));
  server_.Release();
  service_.reset();
  // The condition is never true, so this runs the queue for the full 200 ms and gives any late
  // callback the chance to show up.
  Pump([] { return false; }, 200ms);
  EXPECT_EQ(o->succeeded + o->failed, 0);
  // The texture request stays unfinished for good after Deinitialize, so code that waits on IsDone
  // needs another way to stop.
  EXPECT_FALSE(texture->IsDone());
}

TEST_F(TemporaryResourceTest, RetentionRemovesFilesUnusedForLongerThanItsDays) {
  using Clock = std::chrono::system_clock;
  // The files' real times lie about 400 days before this clock. Had retention used them,
  // recent.png would expire as well, so its survival shows that access times come from WallClock.
  Clock::time_point now = Clock::now() + std::chrono::hours(24 * 400);  // far from the real clock
  // The source captures now by reference, so each later addition to it moves the cache's clock.
  gm::WallClock::SetSource([&] { return now; });
  server_.Put("old.png", Png(1, 1), "image/png");
  server_.Put("recent.png", Png(1, 1), "image/png");
  server_.Put("kept.png", Png(1, 1), "image/png");
  for (const char* name : {"old.png", "recent.png", "kept.png"})
    ASSERT_TRUE(Finish(DownloadTemporary(server_.Url(std::string("/files/") + name))));
  // Every use from the cache counts as an access, whatever the mount records.
  now += std::chrono::hours(24 * 2);
  // Served from the cache on day 2, which restarts the count for this file alone.
  EXPECT_EQ(DownloadTemporary(server_.Url("/files/recent.png"))->succeeded, 1);
  // A meta with empty content is not listed, so its file stays; a meta whose file is gone is expired.
  Put(temp() / "blank_1", "b");
  Put(temp() / "blank_1.meta", "");
  Put(temp() / "gone_2.meta", R"({"fileVersion":1,"mimeType":"image/png","fileExtension":".png"})");

  now += std::chrono::hours(24 * 6) + std::chrono::hours(1);  // old: 8 days; recent: 6 days
  config_->temporaryResourcesRetention = 7;
  service_->ClearCache();
  EXPECT_FALSE(service_->IsTemporaryResourceUpToDate(server_.Url("/files/old.png"), 1));
  // Despite its name, kept.png is not used after its download. It is 8 days and 1 hour old, above
  // the limit of 7, and expires like old.png; recent.png is at 6 days and 1 hour.
  EXPECT_FALSE(service_->IsTemporaryResourceUpToDate(server_.Url("/files/kept.png"), 1));
  EXPECT_TRUE(service_->IsTemporaryResourceUpToDate(server_.Url("/files/recent.png"), 1));
  EXPECT_TRUE(fs::exists(temp() / "blank_1"));
  EXPECT_FALSE(fs::exists(temp() / "gone_2.meta"));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info,
                                "Removed unused assets temporary file from the cache: Temp/old_"));
}

// Runs the download in a separate process on the same persistent folder and ends it with SIGKILL,
// which cannot be caught, so the process gets no chance to clean up. What it leaves must not pass
// for a complete resource.
TEST_F(TemporaryResourceTest, KilledDownloadLeavesNothingALaterRunTakesForCurrent) {
  const std::string body(512 * 1024, 'k');
  server_.Put("video.mp4", body, "video/mp4");
  const std::string url = server_.Url("/stall/video.mp4");
  // Built before the fork: the child only execs.
  const std::string tool = std::string(GM_BIN_DIR) + "/gm_asset_fetch";
  const std::string dir = persistent().string();
  const int quiet = ::open("/dev/null", O_WRONLY);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    ::execl(tool.c_str(), tool.c_str(), dir.c_str(), url.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Waits until at least 256 of the 512 KiB are sent and a file exists. The result is checked only
  // after the child has been killed and reaped, so a failed assertion leaves no process behind.
  bool partial =
      Pump([&] { return server_.StalledBytesSent() >= body.size() / 2 && FilesUnder(temp()) > 0; });
  ::kill(child, SIGKILL);
  ::close(quiet);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(partial);
  // Had the tool failed to start, the child would have exited with 127 instead of ending by the
  // signal.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_GT(FilesUnder(temp()), 0u);  // the half file is there
  // The data has no valid meta yet, and without one a file does not count, whatever its size.
  EXPECT_FALSE(service_->IsTemporaryResourceUpToDate(url, 1));
  EXPECT_FALSE(service_->GetCachedTemporaryResourcePath(url).has_value());

  // The next start clears the partial file, and the resource is fetched whole.
  service_->Initialize();
  EXPECT_EQ(FilesUnder(temp()), 0u);
  // The /files/ path serves the same body without the stall. Being another URL, it also gets
  // another name in Temp.
  auto o = DownloadTemporary(server_.Url("/files/video.mp4"));
  ASSERT_TRUE(Finish(o));
  EXPECT_EQ(Slurp(o->request->DestinationPath()), body);
}

}  // namespace
}  // namespace Halvix::Assets
