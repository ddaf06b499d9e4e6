/*
 * Drives the file helpers against real temporary folders, comparing the returned value, the
 * captured console and the bytes left on disk. Many checks prepare or inspect files through the
 * base class instead of FileUtility, so an error shared by its reading and writing cannot cancel
 * itself out. Disk failures come from swapping the function that FileWriter opens files with; that
 * setting is static, outlasts a single test and has to be put back.
 */
#include "kit/halvix/core/FileUtility.h"

#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "KitFolders.h"
#include "kit/halvix/core/ArgumentOutOfRangeException.h"
#include "platform/files/FileWriter.h"

namespace Halvix::Utility {
namespace {

namespace fs = std::filesystem;
using T = TargetDirectory;

// Casting each char keeps its bit pattern, so a UTF-8 byte such as 0xC3, negative where char is
// signed, still becomes the byte 0xC3.
std::vector<std::byte> Bytes(const std::string& s) {
  std::vector<std::byte> b(s.size());
  for (size_t i = 0; i < s.size(); ++i) b[i] = static_cast<std::byte>(s[i]);
  return b;
}

class FileUtilityTest : public KitFolders {
 protected:
  // A failed ASSERT can leave a test before its own reset, so the opener is restored here as well;
  // otherwise the next test would inherit the failing one.
  void TearDown() override {
    gm::FileWriter::SetOpenerForTests(nullptr);
    KitFolders::TearDown();
  }
};

TEST_F(FileUtilityTest, PathsResolveAgainstTheirFolder) {
  EXPECT_EQ(FileUtility::GetGlobalPathToFile("/abs/x", T::Global), "/abs/x");
  EXPECT_EQ(FileUtility::GetGlobalPathToFile("a/b.txt", T::PersistentDataPath),
            (persistent() / "a/b.txt").string());
  // The ".." is resolved before the result is returned, and is accepted because a/../b.txt still
  // ends inside the cache folder.
  EXPECT_EQ(FileUtility::GetGlobalPathToFile("a/../b.txt", T::Cache), (cache() / "b.txt").string());
  EXPECT_EQ(FileUtility::GetGlobalPathToFile("Core/config.json", T::StreamingAssets),
            (assets() / "Core/config.json").string());
  try {
    // Value 9 has no enumerator here and must throw. ADD_FAILURE is reached only when the call
    // returns normally.
    FileUtility::GetGlobalPathToFile("x", static_cast<T>(9));
    ADD_FAILURE() << "accepted";
  } catch (const ArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.ParamName(), "targetDirectory");
  }
}

// Relative paths from outside input cannot reach beyond their folder, for reading or writing.
TEST_F(FileUtilityTest, AbsolutePathsAndEscapesAreRefused) {
  // This file sits one level above the persistent folder, exactly where "../secret" and
  // "a/../../secret" would land if they were followed.
  Put(root_ / "secret", "secret");
  for (const char* bad : {"/etc/passwd", "../secret", "a/../../secret", ""}) {
    // Cleared on each pass, so the message found below belongs to this path and not to an earlier
    // one.
    console_.Clear();
    EXPECT_EQ(FileUtility::GetGlobalPathToFile(bad, T::PersistentDataPath), "") << bad;
    EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Refused the path")) << bad;
    EXPECT_FALSE(FileUtility::ReadTextFile(bad, T::PersistentDataPath)) << bad;
    EXPECT_FALSE(FileUtility::WriteTextFile(bad, "x", T::PersistentDataPath)) << bad;
    EXPECT_FALSE(FileUtility::DeleteFile(bad, T::PersistentDataPath)) << bad;
    EXPECT_FALSE(FileUtility::MoveFile("a", bad, T::PersistentDataPath)) << bad;
  }
  EXPECT_EQ(Slurp(root_ / "secret"), "secret");
}

TEST_F(FileUtilityTest, WriteReadMoveDelete) {
  // A missing file gives an empty optional, while deleting one counts as success because the
  // wanted state already holds. None of this may log an error, as the zero count at the end of the
  // test requires.
  EXPECT_FALSE(FileUtility::ReadTextFile("missing.txt", T::PersistentDataPath));
  EXPECT_FALSE(FileUtility::ReadBinaryFile("missing.bin", T::PersistentDataPath));
  EXPECT_TRUE(FileUtility::DeleteFile("missing.txt", T::PersistentDataPath));
  // The missing parents deep/dir are created by the write. Accented text and \r\n must come back
  // byte for byte, so no newline conversion happens in this folder.
  ASSERT_TRUE(FileUtility::WriteTextFile("deep/dir/a.txt", "héllo\r\nworld", T::PersistentDataPath));
  EXPECT_TRUE(FileUtility::FileExists("deep/dir/a.txt", T::PersistentDataPath));
  EXPECT_EQ(FileUtility::ReadTextFile("deep/dir/a.txt", T::PersistentDataPath), "héllo\r\nworld");
  // The explicit length 3 matters: built from the pointer alone, the string would stop at the
  // leading NUL and be empty.
  ASSERT_TRUE(FileUtility::WriteBinaryFile("b.bin", Bytes(std::string("\0\1\2", 3)), T::Cache));
  EXPECT_EQ(FileUtility::ReadBinaryFile("b.bin", T::Cache), Bytes(std::string("\0\1\2", 3)));
  EXPECT_TRUE(FileUtility::MoveFile("deep/dir/a.txt", "other/a.txt", T::PersistentDataPath));
  EXPECT_FALSE(FileUtility::FileExists("deep/dir/a.txt", T::PersistentDataPath));
  EXPECT_EQ(Slurp(persistent() / "other/a.txt"), "héllo\r\nworld");
  EXPECT_FALSE(FileUtility::MoveFile("nothing-here", "x", T::PersistentDataPath));
  EXPECT_TRUE(FileUtility::DeleteFile("other/a.txt", T::PersistentDataPath));
  EXPECT_FALSE(fs::exists(persistent() / "other/a.txt"));
  EXPECT_TRUE(FileUtility::CreateDirectory("made/here", T::PersistentDataPath));
  EXPECT_TRUE(fs::is_directory(persistent() / "made/here"));
  // Written raw with a UTF-8 byte order mark; the text read has to drop those three bytes and
  // return only "text".
  Put(persistent() / "bom.txt", "\xEF\xBB\xBFtext");
  EXPECT_EQ(FileUtility::ReadTextFile("bom.txt", T::PersistentDataPath), "text");
  EXPECT_EQ(console_.Count(gm::LogLevel::Error), 0u);
}

TEST_F(FileUtilityTest, MovingOntoAnOccupiedPathChangesNothing) {
  // A plain POSIX rename would silently replace b. Different contents in the two files show that
  // neither was overwritten or lost.
  Put(persistent() / "a", "a");
  Put(persistent() / "b", "b");
  EXPECT_FALSE(FileUtility::MoveFile("a", "b", T::PersistentDataPath));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Cannot move file to the occupied path."));
  EXPECT_EQ(Slurp(persistent() / "a"), "a");
  EXPECT_EQ(Slurp(persistent() / "b"), "b");
}

// A failed write says so, and the previous content survives it.
TEST_F(FileUtilityTest, FailedWritesAreReportedAndKeepTheOldFile) {
  Put(persistent() / "state.json", "old");
  // An opener returns a descriptor, or a negative errno on failure. Here the open succeeds and the
  // writes fail, which covers an error that appears only after the file is open.
  gm::FileWriter::SetOpenerForTests([](const fs::path&) {
    int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);  // every write: ENOSPC
    return fd >= 0 ? fd : -errno;
  });
  EXPECT_FALSE(FileUtility::WriteTextFile("state.json", "new", T::PersistentDataPath));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "not enough space on disk"));
  // Now the open itself fails, so nothing can be written at all; the reported reason must follow
  // the errno.
  gm::FileWriter::SetOpenerForTests([](const fs::path&) { return -EACCES; });
  console_.Clear();
  EXPECT_FALSE(FileUtility::WriteTextFile("state.json", "new", T::PersistentDataPath));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Permission denied"));
  gm::FileWriter::SetOpenerForTests(nullptr);
  EXPECT_EQ(Slurp(persistent() / "state.json"), "old");
  // One entry means that only state.json is left: neither failed write may leave a temporary file
  // behind.
  EXPECT_EQ(Entries(persistent()), 1u);

  // A real refusal from the file system: the parent "folder" is a file.
  console_.Clear();
  EXPECT_FALSE(FileUtility::WriteTextFile("state.json/inner", "x", T::PersistentDataPath));
  EXPECT_EQ(console_.Count(gm::LogLevel::Error), 1u);
  // An existing file under the requested name is a failure, not a folder that is already there.
  EXPECT_FALSE(FileUtility::CreateDirectory("state.json", T::PersistentDataPath));
}

TEST_F(FileUtilityTest, DeniedFolderIsReported) {
  // Root bypasses permission bits, so the write below would succeed and the test would fail for no
  // good reason.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fs::create_directories(persistent() / "locked");
  // Without the owner's write bit the folder can be listed and entered, but no file can be created
  // in it.
  fs::permissions(persistent() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(FileUtility::WriteTextFile("locked/f", "x", T::PersistentDataPath));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Permission denied"));
  // Restored so that teardown could delete anything that had ended up inside.
  fs::permissions(persistent() / "locked", fs::perms::owner_all);
}

TEST_F(FileUtilityTest, PackedAssetsAreReadOnlyAndReadToTheEnd) {
  // The size, 3145745 bytes, is no multiple of a power-of-two buffer, so the last read is a
  // partial one. The pattern repeats every 251 bytes, which makes a dropped or repeated block of
  // such a size visible.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  Put(assets() / "packed.bin", big);
  Put(assets() / "lines.txt", "one\r\ntwo\nthree");
  auto data = FileUtility::ReadBinaryFile("packed.bin", T::StreamingAssets);
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, Bytes(big));
  // Packed text is rebuilt line by line: \r\n becomes \n and the last line gains a \n it did not
  // have. The persistent folder keeps its line endings instead.
  EXPECT_EQ(FileUtility::ReadTextFile("lines.txt", T::StreamingAssets), "one\ntwo\nthree\n");
  EXPECT_TRUE(FileUtility::FileExists("lines.txt", T::StreamingAssets));

  EXPECT_FALSE(FileUtility::WriteTextFile("new.txt", "x", T::StreamingAssets));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "You can't write to Streaming assets in runtime!"));
  console_.Clear();
  EXPECT_FALSE(FileUtility::DeleteFile("lines.txt", T::StreamingAssets));
  EXPECT_FALSE(FileUtility::MoveFile("lines.txt", "moved.txt", T::StreamingAssets));
  EXPECT_FALSE(FileUtility::CreateDirectory("dir", T::StreamingAssets));
  // One error for each of the three refused calls; the console was cleared after the refused
  // write.
  EXPECT_EQ(console_.Count(gm::LogLevel::Error), 3u);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "You can't modify Streaming Assets in runtime!"));
  EXPECT_EQ(Entries(assets()), 2u);
  EXPECT_FALSE(FileUtility::WriteTextFile("new.txt", "x", T::DataPath));
}

}  // namespace
}  // namespace Halvix::Utility
