/*
 * Exercises exclusive creation, atomic replacement, temporary files and renames on real files in a
 * folder of its own for each test. The calls return 0 or a positive errno value, which the tests
 * compare directly. Failures are produced by swapping the function that opens files; that hook is
 * static, so TearDown clears it to keep it from reaching the next test.
 */
#include "platform/files/FileWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace gm {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that bytes compare as stored. A file that cannot be opened gives an empty
// string, just like an empty file.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart; a folder left by an earlier run with
    // the same id is removed first.
    dir_ = fs::temp_directory_path() / ("gm_writer_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    FileWriter::SetOpenerForTests(nullptr);
    fs::remove_all(dir_);
  }
  // Hidden files are counted too, so a forgotten temporary shows up as an extra entry.
  size_t EntriesInDir() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  // Every open lands on /dev/full, whose writes fail with ENOSPC.
  static void FullDisk() {
    // An opener returns a descriptor, or the errno value negated. This one ignores the path, so
    // nothing is created in the test folder.
    FileWriter::SetOpenerForTests([](const fs::path&) {
      int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      return fd >= 0 ? fd : -errno;
    });
  }
  fs::path dir_;
};

TEST_F(FileWriterTest, CreateNewRefusesAnythingAlreadyThereIncludingLinks) {
  std::ofstream(dir_ / "taken") << "old";
  // The link points at nothing, so an open that followed it would create "elsewhere".
  fs::create_symlink(dir_ / "elsewhere", dir_ / "link");
  FileWriter a, b;
  EXPECT_EQ(a.CreateNew(dir_ / "taken"), EEXIST);
  EXPECT_EQ(b.CreateNew(dir_ / "link"), EEXIST);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  EXPECT_EQ(Slurp(dir_ / "taken"), "old");
}

TEST_F(FileWriterTest, WriteAtomicallyReplacesWholeFile) {
  std::ofstream(dir_ / "f") << "a much longer old content";
  // The new content is shorter, so overwriting in place without truncating would leave a tail of
  // the old text.
  ASSERT_EQ(FileWriter::WriteAtomically(dir_ / "f", "new", 3), 0);
  EXPECT_EQ(Slurp(dir_ / "f"), "new");
  EXPECT_EQ(EntriesInDir(), 1u);
}

// A failed write reports its errno and leaves the old file and no stray temporary.
TEST_F(FileWriterTest, FailedAtomicWriteKeepsTheOldFile) {
  std::ofstream(dir_ / "f") << "old";
  FullDisk();
  EXPECT_EQ(FileWriter::WriteAtomically(dir_ / "f", "new", 3), ENOSPC);
  // The opener's -EACCES must come back to the caller as plain EACCES.
  FileWriter::SetOpenerForTests([](const fs::path&) { return -EACCES; });
  EXPECT_EQ(FileWriter::WriteAtomically(dir_ / "f", "new", 3), EACCES);
  FileWriter::SetOpenerForTests(nullptr);
  EXPECT_EQ(FileWriter::WriteAtomically(dir_ / "missing-folder" / "f", "new", 3), ENOENT);
  EXPECT_EQ(Slurp(dir_ / "f"), "old");
  EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(FileWriterTest, WriterOnAFullDeviceReportsNoSpace) {
  FullDisk();
  FileWriter w;
  ASSERT_EQ(w.CreateBeside(dir_ / "f"), 0);
  // Opening /dev/full succeeds, so the error first shows on the write, and the byte count stays at
  // zero.
  EXPECT_EQ(w.Write("x", 1), ENOSPC);
  EXPECT_EQ(w.bytesWritten(), 0u);
}

TEST_F(FileWriterTest, CreateBesideGivesDistinctHiddenNamesInTheSameFolder) {
  // Both writers are open for the same target at once, so the name cannot depend on the target
  // alone.
  FileWriter a, b;
  ASSERT_EQ(a.CreateBeside(dir_ / "target.bin"), 0);
  ASSERT_EQ(b.CreateBeside(dir_ / "target.bin"), 0);
  EXPECT_NE(a.path(), b.path());
  EXPECT_EQ(a.path().parent_path(), dir_);
  EXPECT_EQ(a.path().filename().string().front(), '.');
  ASSERT_EQ(a.Write("abc", 3), 0);
  EXPECT_EQ(a.Close(), 0);
  // Close keeps the file under its temporary name, while Discard deletes it.
  EXPECT_EQ(Slurp(a.path()), "abc");
  b.Discard();
  EXPECT_FALSE(fs::exists(b.path()));
}

TEST_F(FileWriterTest, MoveNoReplaceRefusesAnOccupiedTarget) {
  std::ofstream(dir_ / "from") << "from";
  std::ofstream(dir_ / "to") << "to";
  // A refused move must leave source and target as they were; MoveReplace below overwrites the
  // target.
  EXPECT_EQ(FileWriter::MoveNoReplace(dir_ / "from", dir_ / "to"), EEXIST);
  EXPECT_EQ(Slurp(dir_ / "from"), "from");
  EXPECT_EQ(Slurp(dir_ / "to"), "to");
  EXPECT_EQ(FileWriter::MoveNoReplace(dir_ / "from", dir_ / "free"), 0);
  EXPECT_EQ(Slurp(dir_ / "free"), "from");
  EXPECT_FALSE(fs::exists(dir_ / "from"));
  EXPECT_EQ(FileWriter::MoveReplace(dir_ / "free", dir_ / "to"), 0);
  EXPECT_EQ(Slurp(dir_ / "to"), "from");
}

}  // namespace
}  // namespace gm
