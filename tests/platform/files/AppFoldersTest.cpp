/*
 * Checks where the data, cache and asset folders end up, and when they appear on disk. The fixture
 * points the environment at a temporary folder and resets AppFolders before and after each test,
 * because its settings are static and outlive a test. A test then changes a variable or sets an
 * override, asks for a folder, and compares the path and the directory on disk. After a change to
 * the environment the tests reset AppFolders before asking again.
 */
#include "platform/files/AppFolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"

namespace gm {
namespace {

namespace fs = std::filesystem;

// Points HOME and the XDG variables into a private temporary folder and puts them back afterwards.
class AppFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values are saved in kVars order, since TearDown pairs them by index. An unset variable
    // becomes nullopt, which keeps it apart from one set to an empty string.
    for (const char* name : kVars) {
      const char* v = getenv(name);
      saved_.push_back(v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer, and root_ can be
    // taken only after the call.
    std::string templ = (fs::temp_directory_path() / "gm-folders-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    setenv("HOME", (root_ / "home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    AppFolders::Reset();
  }
  void TearDown() override {
    AppFolders::Reset();
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kVars[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVars[i]);
      }
    }
    // With an error code remove_all reports failure without throwing, so a leftover folder does
    // not fail the test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static constexpr const char* kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
  std::vector<std::optional<std::string>> saved_;
  fs::path root_;
};

TEST_F(AppFoldersTest, DefaultsFollowXdgThenHomeAndAreCreatedOnUse) {
  EXPECT_EQ(AppFolders::Persistent(), root_ / "home/.local/share/gearmend");
  EXPECT_EQ(AppFolders::Cache(), root_ / "home/.cache/gearmend");
  EXPECT_TRUE(fs::is_directory(root_ / "home/.local/share/gearmend"));
  EXPECT_TRUE(fs::is_directory(root_ / "home/.cache/gearmend"));

  setenv("XDG_DATA_HOME", (root_ / "xdg-data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root_ / "xdg-cache").c_str(), 1);
  // Both folders were already asked for above, so the state is dropped before the new variables
  // are expected to count.
  AppFolders::Reset();
  EXPECT_EQ(AppFolders::Persistent(), root_ / "xdg-data/gearmend");
  EXPECT_EQ(AppFolders::Cache(), root_ / "xdg-cache/gearmend");
  EXPECT_TRUE(fs::is_directory(root_ / "xdg-data/gearmend"));
  EXPECT_TRUE(fs::is_directory(root_ / "xdg-cache/gearmend"));

  // Relative or empty XDG values are not valid base directories and are ignored.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("XDG_CACHE_HOME", "", 1);
  AppFolders::Reset();
  EXPECT_EQ(AppFolders::Persistent(), root_ / "home/.local/share/gearmend");
  EXPECT_EQ(AppFolders::Cache(), root_ / "home/.cache/gearmend");
}

TEST_F(AppFoldersTest, ExplicitFoldersOverrideAndResetRestoresDefaults) {
  AppFolders::SetPersistent(root_ / "data-dir");
  AppFolders::SetCache(root_ / "data-dir/cache");
  EXPECT_FALSE(fs::exists(root_ / "data-dir"));  // created on use, not on setting
  EXPECT_EQ(AppFolders::Persistent(), root_ / "data-dir");
  EXPECT_EQ(AppFolders::Cache(), root_ / "data-dir/cache");
  EXPECT_TRUE(fs::is_directory(root_ / "data-dir/cache"));

  // An empty path takes the override away; it does not stand for the working directory.
  AppFolders::SetPersistent("");
  EXPECT_EQ(AppFolders::Persistent(), root_ / "home/.local/share/gearmend");

  AppFolders::SetPersistent(root_ / "again");
  AppFolders::SetCache(root_ / "again-cache");
  // The overrides must also go when the whole registry is reset, without a direct call to
  // AppFolders::Reset.
  StaticRegistry::ResetAll();
  EXPECT_EQ(AppFolders::Persistent(), root_ / "home/.local/share/gearmend");
  EXPECT_EQ(AppFolders::Cache(), root_ / "home/.cache/gearmend");
}

TEST_F(AppFoldersTest, RelativeFolderIsFixedAgainstTheWorkingDirectoryWhenSet) {
  // The working directory belongs to the whole process, so it is put back before the checks run.
  const fs::path before = fs::current_path();
  fs::create_directories(root_ / "cwd1");
  fs::create_directories(root_ / "cwd2");
  fs::current_path(root_ / "cwd1");
  AppFolders::SetPersistent("./run/../data");
  fs::current_path(root_ / "cwd2");
  const fs::path p = AppFolders::Persistent();
  fs::current_path(before);
  // "./run/../data" set while in cwd1 becomes cwd1/data, although "run" does not exist. The
  // working directory is reported with links resolved, which root_ may not be, hence canonical.
  EXPECT_EQ(p, fs::canonical(root_ / "cwd1") / "data");
  EXPECT_TRUE(fs::is_directory(root_ / "cwd1/data"));
}

TEST_F(AppFoldersTest, AssetsDefaultToThePackedFolderAndAreNeverCreated) {
  EXPECT_EQ(AppFolders::Assets(), fs::path(GM_ASSETS_DIR));
  AppFolders::SetAssets(root_ / "other-assets");
  EXPECT_EQ(AppFolders::Assets(), root_ / "other-assets");
  // Unlike the data and cache folders, asking for the asset folder leaves the disk untouched.
  EXPECT_FALSE(fs::exists(root_ / "other-assets"));
  AppFolders::Reset();
  EXPECT_EQ(AppFolders::Assets(), fs::path(GM_ASSETS_DIR));
}

TEST_F(AppFoldersTest, FolderThatCannotBeCreatedIsReportedOnce) {
  // A plain file in the place of a parent folder makes creation fail even for root, which
  // permission bits would not.
  std::ofstream(root_ / "plain-file") << "x";
  std::vector<std::string> errors;
  int id = Console::AddListener([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Error) errors.push_back(line);
  });
  AppFolders::SetPersistent(root_ / "plain-file/data");
  EXPECT_EQ(AppFolders::Persistent(), root_ / "plain-file/data");
  // The path comes back despite the failure, and asking again must not log a second error.
  EXPECT_EQ(AppFolders::Persistent(), root_ / "plain-file/data");
  // The listener holds a reference to the local vector, so it is removed before ASSERT_EQ, which
  // can leave the function early.
  Console::RemoveListener(id);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find((root_ / "plain-file/data").string()), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace gm
