/*
 * Tests content bundles, gzip-compressed tar archives with a bundle.json manifest, from writing to
 * unloading. Well-formed bundles go through ContentBundle::Write, while RawArchive calls
 * libarchive directly to produce entry names and manifests that loading must turn down. Each test
 * works in its own temporary directory, which TearDown deletes.
 */
#include "platform/scene/ContentBundle.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"

namespace gm {
namespace {

namespace fs = std::filesystem;

class ContentBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "gm-bundle-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer, and
    // templ holds the real name afterwards.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A raw tar.gz with the given entries (names unchecked), as a hostile server could send.
  fs::path RawArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The name is the same on each call, so a new archive replaces the last one and must be loaded
    // before the next is built.
    fs::path file = dir_ / "raw.bundle";
    archive* a = archive_write_new();
    archive_write_set_format_ustar(a);
    archive_write_add_filter_gzip(a);
    archive_write_open_filename(a, file.c_str());
    for (auto& [name, body] : entries) {
      archive_entry* e = archive_entry_new();
      archive_entry_set_pathname(e, name.c_str());
      // The tar header stores the size ahead of the body, so it has to be set before the header is
      // written.
      archive_entry_set_size(e, static_cast<la_int64_t>(body.size()));
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, 0644);
      archive_write_header(a, e);
      archive_write_data(a, body.data(), body.size());
      archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return file;
  }

  Engine engine_;
  fs::path dir_;
};

TEST_F(ContentBundleTest, WrittenBundleLoadsOnceByName) {
  fs::path file = dir_ / "garage.bundle";
  std::string error;
  ASSERT_TRUE(
      ContentBundle::Write(file, "garage", {{"Textures/floor.png", {1, 2, 3}}, {"Data/empty", {}}}, &error))
      << error;
  auto bundle = ContentBundle::LoadFromFile(file, &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->bundleName(), "garage");
  // The names come back sorted, not in the order written, and the manifest is not listed as an
  // asset. An asset with no bytes still counts.
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Data/empty", "Textures/floor.png"}));
  EXPECT_EQ(bundle->LoadAsset("Textures/floor.png"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(bundle->LoadAsset("bundle.json"));
  EXPECT_EQ(ContentBundle::FindLoaded("garage"), bundle);

  EXPECT_FALSE(ContentBundle::LoadFromFile(file, &error));
  EXPECT_NE(error.find("already loaded"), std::string::npos);
  // Unloading frees the name even though the test still holds the bundle pointer, so the same file
  // can be loaded again.
  bundle->Unload();
  EXPECT_FALSE(ContentBundle::FindLoaded("garage"));
  EXPECT_TRUE(ContentBundle::LoadFromFile(file));
}

TEST_F(ContentBundleTest, HostileOrBrokenArchivesAreRefused) {
  // A valid manifest goes with the bad paths, so only the entry name can cause the refusal.
  const std::string manifest = R"({"name":"x"})";
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, std::string>> entries;
  } cases[] = {
      {"climbs out", {{"bundle.json", manifest}, {"../evil", "e"}}},
      {"absolute", {{"bundle.json", manifest}, {"/etc/evil", "e"}}},
      {"inner dot-dot", {{"bundle.json", manifest}, {"a/../../evil", "e"}}},
      {"no manifest", {{"a.png", "p"}}},
      {"nameless manifest", {{"bundle.json", R"({"name":""})"}}},
      {"manifest not JSON", {{"bundle.json", "{"}}},
      {"manifest nested too deep",
       {{"bundle.json", R"({"name":"x","n":)" + std::string(65, '[') + std::string(65, ']') + "}"}}},
  };
  for (auto& c : cases) {
    // A fresh string for each case, so a message left by an earlier one cannot satisfy the check
    // below.
    std::string error;
    EXPECT_FALSE(ContentBundle::LoadFromFile(RawArchive(c.entries), &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  std::ofstream(dir_ / "text.bundle") << "not an archive";
  EXPECT_FALSE(ContentBundle::LoadFromFile(dir_ / "text.bundle"));
  EXPECT_FALSE(ContentBundle::LoadFromFile(dir_ / "missing.bundle"));
  EXPECT_FALSE(ContentBundle::Write(dir_ / "w.bundle", "w", {{"../up", {1}}}));
  // Both ../evil and a/../../evil would land here, one level above the test directory.
  EXPECT_FALSE(fs::exists(dir_ / ".." / "evil"));
}

}  // namespace
}  // namespace gm
