#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace gm {

// Writes one file through plain POSIX calls, so every failure comes back as its errno (a full disk, a denied
// folder, a read-only mount) instead of being lost in a stream state. Not thread-safe; one writer per thread
// at a time (a download hands its writer to the network thread and takes it back when the transfer ends).
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();  // closes without reporting; call Close() to learn the outcome
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&& other) noexcept;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Creates a new file; EEXIST when anything is already at path, a symbolic link included, so a planted link
  // cannot redirect the write. Returns 0 or an errno.
  int CreateNew(const std::filesystem::path& path);
  // Creates a new file with a unique hidden name beside target (same folder, so the rename that publishes it
  // is atomic). Returns 0 or an errno; path() names the file.
  int CreateBeside(const std::filesystem::path& target);

  // Writes every byte (retrying short writes and interrupts). Returns 0 or an errno; after an error the file
  // stays open so the caller can Discard it.
  int Write(const void* data, size_t size);
  // Closes the file. Returns 0 or the errno of close (some file systems report a full disk only here).
  int Close();
  // Closes and deletes the file, so a failed write leaves nothing behind.
  void Discard();

  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  uint64_t bytesWritten() const { return written_; }

  // Replaces target with data as a whole: written beside it, then renamed over it. On any failure target is
  // left as it was and no stray file remains. Returns 0 or an errno.
  static int WriteAtomically(const std::filesystem::path& target, const void* data, size_t size);
  // Renames from onto to; EEXIST when to exists (checked atomically by the file system where it can).
  static int MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
  // Renames from onto to, replacing an existing file.
  static int MoveReplace(const std::filesystem::path& from, const std::filesystem::path& to);

  // Tests stand in for the open call to reach failures a real disk does not give on demand (a descriptor of
  // /dev/full makes every write fail with ENOSPC). The opener gets the path and returns a descriptor or
  // -errno. An empty function restores the real call; every Engine starts without an opener.
  using Opener = std::function<int(const std::filesystem::path&)>;
  static void SetOpenerForTests(Opener opener);

 private:
  int Open(const std::filesystem::path& path);

  int fd_ = -1;
  std::filesystem::path path_;
  uint64_t written_ = 0;
};

}  // namespace gm
