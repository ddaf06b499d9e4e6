/*
 * Opens the path first and judges the resulting descriptor afterwards, so the checks and the reads
 * concern the same file even if the path is replaced in between. The size from fstat gives an
 * early refusal and a first buffer size; the read loop then measures the real length and applies
 * the limit again.
 */
#include "platform/files/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gm {

std::optional<std::string> FileReader::ReadLimited(const std::filesystem::path& path, size_t maxBytes,
                                                   std::string& out) {
  out.clear();
  // Non-blocking open: opening a FIFO without a writer would otherwise wait for one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::string(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return std::string("is not a regular file");
  if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    return "is larger than " + std::to_string(maxBytes) + " bytes";
  // The file may grow while it is read: never take more than the limit.
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      // A full buffer of maxBytes + 1 proves the file too large. With maxBytes 10 and 10 bytes
      // stored, the buffer grows to 11, and one more read tells the end of the file from an
      // eleventh byte.
      if (out.size() > maxBytes) break;
      out.resize(std::min(maxBytes + 1, out.size() + 4096));
    }
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::string(std::strerror(errno));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  if (got > maxBytes) {
    out.clear();
    return "is larger than " + std::to_string(maxBytes) + " bytes";
  }
  return std::nullopt;
}

}  // namespace gm
