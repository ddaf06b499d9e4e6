/*
 * Checks the cache's rules directly, without going through a download: status codes and their
 * texts, the extension chosen for a MIME type, the temporary name built from a URL, and how data
 * files and metas belong together. The file tests write a data file and a JSON ".meta" next to it
 * under persistent(), then ask Cache about the path without extension. Cache reads the meta first
 * and appends its fileExtension to find the data file, so a bad meta hides a file that is present.
 * Deleting and moving must therefore keep the pair in step.
 */
#include "kit/halvix/assets/Cache.h"

#include "AssetsFixture.h"
#include "kit/halvix/assets/AssetsRequestStatusCode.h"
#include "kit/halvix/assets/AssetsUtility.h"
#include "platform/files/SafePath.h"

namespace Halvix::Assets {
namespace {

namespace fs = std::filesystem;
using CacheTest = AssetsFixture;

// The two numberings differ: downloader code 2 becomes asset code 1, 102 becomes 100, and a code
// outside the table, such as 7, falls back to 1.
TEST(AssetsStatusCodes, MessagesAndDownloaderMapping) {
  struct Case {
    int32_t downloader, asset;
  } cases[] = {{0, 0},     {1, 1},     {2, 1},     {100, 100}, {101, 101},
               {102, 100}, {400, 400}, {401, 401}, {500, 500}, {7, 1}};
  for (auto c : cases) EXPECT_EQ(AnalyzeFileDownloaderStatusCode(c.downloader), c.asset) << c.downloader;
  EXPECT_EQ(GetMessage(AssetsRequestStatusCode::AlreadyDownloading),
            "Already downloading the assets resource by another request.");
  EXPECT_EQ(GetMessage(499), "Client closed the request.");
  EXPECT_EQ(GetMessage(0), "Loading the resource has loaded successfully.");
  // A code with no text of its own gets the unknown-error text, not an empty string.
  EXPECT_EQ(GetMessage(1234), GetMessage(AssetsRequestStatusCode::UnknownError));
}

// The lookup compares the whole string, case included, so "IMAGE/PNG" or a type with a parameter
// gives no extension. Both JPEG spellings share ".jpg".
TEST(AssetsMimeTable, ExactTypesOnly) {
  struct Case {
    const char* mime;
    const char* extension;
  } cases[] = {{"video/mp4", ".mp4"},
               {"text/html", ".html"},
               {"image/png", ".png"},
               {"image/gif", ".gif"},
               {"image/jpg", ".jpg"},
               {"image/jpeg", ".jpg"},
               {"IMAGE/PNG", ""},
               {"image/png; q=1", ""},
               {"application/octet-stream", ""},
               {"", ""}};
  for (auto c : cases) EXPECT_EQ(Cache::ExtensionForMimeType(c.mime), c.extension) << c.mime;
}

TEST_F(CacheTest, HostileUrlsNameAPlainFileInsideTemp) {
  // Longer than the 255 bytes that common file systems allow for one name, so the name has to be
  // cut.
  const std::string longSegment(300, 'a');
  const std::string cases[] = {
      "../../x?.mp4",
      "http://127.0.0.1/files/../../x?.mp4",
      "http://127.0.0.1/files/" + longSegment,
      "http://127.0.0.1/files/" + longSegment + ".mp4?" + longSegment,
      "http://127.0.0.1/a/..",
      "http://127.0.0.1/a/%2e%2e%2f%2e%2e%2fetc",
      "http://127.0.0.1/a/.hidden.png",
      "http://127.0.0.1/",
      "",
  };
  for (const std::string& url : cases) {
    std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
    ASSERT_TRUE(base.starts_with("Temp/")) << url;
    std::string name = base.substr(5);
    EXPECT_EQ(name.find('/'), std::string::npos) << url;
    EXPECT_NE(name.front(), '.') << url;
    // The name part, one separator and the hash in decimal; a 64-bit number has at most 20 digits.
    EXPECT_LE(name.size(), AssetsUtility::MaxNameLength + 1 + 20) << url;
    // The cast matters because isalnum is undefined for negative char values.
    for (char c : name)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') << url;
    std::string absolute = AssetsUtility::GetFilePathInCache(base);
    ASSERT_FALSE(absolute.empty()) << url;
    EXPECT_EQ(fs::path(absolute).parent_path(), fs::path(persistent() / "Temp").lexically_normal()) << url;
  }
  // The query is cut first, then the last segment taken and its extension dropped. Characters
  // outside the allowed set are removed rather than replaced: "AZaz09._-~!@ Z.png" loses "~!@ "
  // and becomes "AZaz09._-Z".
  EXPECT_EQ(AssetsUtility::FileNameForUrl("http://h/files/../../x?.mp4"), "x");
  EXPECT_EQ(AssetsUtility::FileNameForUrl("http://h/v/banner.png"), "banner");
  EXPECT_EQ(AssetsUtility::FileNameForUrl("http://h/v/AZaz09._-~!@ Z.png"), "AZaz09._-Z");
  // Different URLs with the same name keep apart; the hash is FNV-1a over 64 bits (stable across runs).
  EXPECT_NE(AssetsUtility::GetTemporaryBasePathForUrl("http://a/banner.png"),
            AssetsUtility::GetTemporaryBasePathForUrl("http://b/banner.png"));
  EXPECT_EQ(AssetsUtility::HashUrl(""), 14695981039346656037ull);
  // One full round: the offset basis XOR the byte 0x61, then multiplied by the FNV prime, modulo
  // 2^64.
  EXPECT_EQ(AssetsUtility::HashUrl("a"), 0xaf63dc4c8601ec8cull);
}

TEST_F(CacheTest, MetaWithAnUnknownExtensionOrNoFileDoesNotCount) {
  Put(persistent() / "Temp/a_1.png", "png");
  Put(persistent() / "Temp/a_1.meta", R"({"fileVersion":3,"mimeType":"image/png","fileExtension":".png"})");
  EXPECT_TRUE(Cache::ContainsFile("Temp/a_1"));
  EXPECT_TRUE(Cache::IsCachedVersionUpToDate("Temp/a_1", 3));
  // A cached version is current when it is at least the one asked for: 3 does not satisfy 4.
  EXPECT_FALSE(Cache::IsCachedVersionUpToDate("Temp/a_1", 4));
  EXPECT_EQ(Cache::CachedFilePath("Temp/a_1").value_or(""), "Temp/a_1.png");

  const char* hostile[] = {"/../../../etc/passwd", ".png/../../x", ".exe", "png"};
  for (const char* ext : hostile) {
    Put(persistent() / "Temp/a_1.meta",
        std::string(R"({"fileVersion":3,"mimeType":"image/png","fileExtension":")") + ext + "\"}");
    EXPECT_FALSE(Cache::LoadFileMeta("Temp/a_1.meta").has_value()) << ext;
    // a_1.png is still on disk here, so the refusal comes from the meta's extension alone.
    EXPECT_FALSE(Cache::ContainsFile("Temp/a_1")) << ext;
    EXPECT_FALSE(Cache::CachedFilePath("Temp/a_1").has_value()) << ext;
  }
  // Cut-off JSON, an array, a missing version and a version of the wrong type all count as no
  // meta, without an exception.
  for (const char* broken : {"{", "[]", R"({"mimeType":"image/png"})", R"({"fileVersion":"x"})"}) {
    Put(persistent() / "Temp/a_1.meta", broken);
    EXPECT_FALSE(Cache::ContainsFile("Temp/a_1")) << broken;
  }
  // A meta whose file is gone.
  Put(persistent() / "Temp/a_1.meta", R"({"fileVersion":3,"mimeType":"image/png","fileExtension":".png"})");
  fs::remove(persistent() / "Temp/a_1.png");
  EXPECT_FALSE(Cache::ContainsFile("Temp/a_1"));
  EXPECT_THROW(Cache::CreateFileMeta("Temp/a_1", 1, "image/png", ".png"), std::logic_error);
}

// The meta drops the data file's extension, so deleting pack.png must look for pack.meta. Folders
// left empty go too, up to the cache root, which stays.
TEST_F(CacheTest, DeleteTakesTheMetaOfTheExtensionlessNameAndStopsAtTheCache) {
  Put(persistent() / "AssetBundles/res/v1/pack.png", "x");
  Put(persistent() / "AssetBundles/res/v1/pack.meta",
      R"({"fileVersion":1,"mimeType":"","fileExtension":""})");
  Put(root_ / "outside/sub/keep.txt", "k");
  fs::remove(root_ / "outside/sub/keep.txt");  // an empty folder beside the cache
  Cache::DeleteFile("AssetBundles/res/v1/pack.png", true);
  EXPECT_FALSE(fs::exists(persistent() / "AssetBundles/res/v1/pack.meta"));
  EXPECT_FALSE(fs::exists(persistent() / "AssetBundles"));
  EXPECT_TRUE(fs::exists(persistent()));
  // The folder outside is empty and would qualify for removal; it survives because both paths
  // leave the cache through "..".
  Cache::RemoveEmptyParentDirectories("../outside/sub/x");
  Cache::RemoveEmptyParentDirectories("AssetBundles/../../outside/sub/x");
  EXPECT_TRUE(fs::exists(root_ / "outside/sub"));
  fs::create_directories(persistent() / "Temp");
  // a and b were never created, yet the walk still goes up to the empty Temp and removes it.
  Cache::RemoveEmptyParentDirectories("Temp/a/b/c");
  EXPECT_FALSE(fs::exists(persistent() / "Temp"));
  EXPECT_TRUE(fs::exists(persistent()));
}

TEST_F(CacheTest, ListingSkipsEmptyMetasAndMovesKeepTheMetaLast) {
  Put(persistent() / "Temp/a_1.png", "png");
  Put(persistent() / "Temp/a_1.meta", R"({"fileVersion":1,"mimeType":"image/png","fileExtension":".png"})");
  Put(persistent() / "Temp/b_2", "b");
  Put(persistent() / "Temp/b_2.meta", "");
  Put(persistent() / "Temp/d/c_3", "c");
  Put(persistent() / "Temp/d/c_3.meta", R"({"fileVersion":1,"mimeType":"","fileExtension":""})");
  // The listing descends into subfolders and gives data file names with the extension from the
  // meta. b_2 is missing because its meta is empty.
  EXPECT_EQ(Cache::GetFilesInDirectory("Temp"), (std::vector<std::string>{"Temp/a_1.png", "Temp/d/c_3"}));
  EXPECT_TRUE(Cache::GetFilesInDirectory("Nothing").empty());

  Put(persistent() / "AssetBundles/res.png", "old");
  Put(persistent() / "AssetBundles/res.meta", R"({"fileVersion":1,"mimeType":"","fileExtension":""})");
  // Both paths are given without extension. The older res.png and its meta, which named no
  // extension, are replaced by the moved pair.
  ASSERT_TRUE(Cache::MoveFile("Temp/a_1", "AssetBundles/res"));
  EXPECT_EQ(Slurp(persistent() / "AssetBundles/res.png"), "png");
  EXPECT_EQ(Cache::LoadFileMeta("AssetBundles/res.meta")->fileExtension, ".png");
  EXPECT_FALSE(fs::exists(persistent() / "Temp/a_1.meta"));
  EXPECT_FALSE(Cache::MoveFile("Temp/a_1", "AssetBundles/other"));
}

}  // namespace
}  // namespace Halvix::Assets
