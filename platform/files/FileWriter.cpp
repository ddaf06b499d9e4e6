/*
 * Creates files exclusively, fills them, and publishes them by renaming. Both creating calls go
 * through Open, which takes a descriptor from the test opener if one is set and from the system
 * otherwise. The writer owns that descriptor until Close, a move or destruction, but keeps the
 * path after closing, since Discard and the final rename still need it. The opener is shared by
 * the whole process and guarded by a mutex.
 */
#include "platform/files/FileWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#include "platform/core/StaticRegistry.h"

namespace gm {

namespace fs = std::filesystem;

namespace {

std::mutex openerMutex;
FileWriter::Opener opener;

const bool registered = StaticRegistry::Register([] {
  std::lock_guard lock(openerMutex);
  opener = nullptr;
});

// A name nobody else picks: random bits plus a process-wide counter.
std::string UniqueSuffix() {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 rng{std::random_device{}()};
  // The multiplier is odd, so distinct counter values stay distinct modulo 2^64 before the random
  // bits are mixed in. A name that clashes all the same is caught by O_EXCL in Open.
  uint64_t bits = rng() ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

}  // namespace

FileWriter::~FileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs to
// this writer.
FileWriter::FileWriter(FileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), written_(other.written_) {}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed and stays on disk; its close error is not reported.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    written_ = other.written_;
  }
  return *this;
}

int FileWriter::Open(const fs::path& path) {
  if (fd_ >= 0) return EBUSY;
  // The hook is copied under the lock and called after it is released, so an opener that itself
  // calls SetOpenerForTests does not deadlock.
  Opener hook;
  {
    std::lock_guard lock(openerMutex);
    hook = opener;
  }
  int fd;
  if (hook) {
    fd = hook(path);
    if (fd < 0) return -fd;
  } else {
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
  }
  fd_ = fd;
  path_ = path;
  written_ = 0;
  return 0;
}

int FileWriter::CreateNew(const fs::path& path) {
  if (path.empty()) return ENOENT;
  return Open(path);
}

int FileWriter::CreateBeside(const fs::path& target) {
  // A target ending in a separator, such as "saves/", names a folder and leaves no file name to
  // build on.
  if (!target.has_filename()) return EISDIR;
  // Keeps the name within the usual 255-byte limit whatever the target is called.
  std::string stem = target.filename().string().substr(0, 200);
  // Starting from EEXIST lets the first attempt run. Only a name clash is tried again, with a
  // fresh suffix each time; any other error, or success, ends the loop.
  int error = EEXIST;
  for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt)
    error = Open(target.parent_path() / ("." + stem + "." + UniqueSuffix() + ".part"));
  return error;
}

int FileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0) return EBADF;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // No progress on a non-empty request would otherwise repeat for ever.
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<size_t>(n);
    written_ += static_cast<uint64_t>(n);
  }
  return 0;
}

int FileWriter::Close() {
  if (fd_ < 0) return 0;
  // The member is cleared before the close, so a later Close or the destructor cannot close the
  // same number again after another thread has been given it.
  int fd = std::exchange(fd_, -1);
  // close is not retried on EINTR: the descriptor is released either way on Linux.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

void FileWriter::Discard() {
  Close();
  if (!path_.empty()) ::unlink(path_.c_str());
}

// The file is closed before the rename so that an error reported only by close still stops the old
// target from being replaced.
int FileWriter::WriteAtomically(const fs::path& target, const void* data, size_t size) {
  FileWriter writer;
  if (int e = writer.CreateBeside(target)) return e;
  int e = writer.Write(data, size);
  if (!e) e = writer.Close();
  if (!e) e = MoveReplace(writer.path(), target);
  if (e) writer.Discard();
  return e;
}

int FileWriter::MoveNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag: a hard link fails when the name is taken, which is the same promise.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// Both paths must be on one file system, as rename fails with EXDEV across mounts.
int FileWriter::MoveReplace(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return errno;
  return 0;
}

void FileWriter::SetOpenerForTests(Opener hook) {
  std::lock_guard lock(openerMutex);
  opener = std::move(hook);
}

}  // namespace gm
