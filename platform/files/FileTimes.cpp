/*
 * Converts between the system clock's time points and the seconds-plus-nanoseconds pairs that stat
 * and utimensat use.
 */
#include "platform/files/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace gm {

std::optional<FileTimes::TimePoint> FileTimes::LastAccess(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  auto since = std::chrono::seconds(st.st_atim.tv_sec) + std::chrono::nanoseconds(st.st_atim.tv_nsec);
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(since));
}

bool FileTimes::SetLastAccess(const std::filesystem::path& path, TimePoint when) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(ns / 1000000000);
  times[0].tv_nsec = static_cast<long>(ns % 1000000000);
  // Integer division truncates toward zero, so a time before 1970 leaves a negative remainder,
  // while tv_nsec must lie in 0..999999999. For example, -1 ns becomes second -1 plus 999999999
  // ns.
  if (times[0].tv_nsec < 0) {
    times[0].tv_nsec += 1000000000;
    --times[0].tv_sec;
  }
  times[1].tv_sec = 0;
  times[1].tv_nsec = UTIME_OMIT;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace gm
