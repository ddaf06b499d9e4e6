#pragma once
#include <chrono>
#include <filesystem>
#include <optional>

namespace gm {

// A file's last access time. Many mounts do not keep it (noatime, relatime), so code that judges files by
// their last use sets it itself when it uses one.
class FileTimes {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // None when the file cannot be read.
  static std::optional<TimePoint> LastAccess(const std::filesystem::path& path);
  // Sets the access time and leaves the modification time. False (errno kept) when it cannot.
  static bool SetLastAccess(const std::filesystem::path& path, TimePoint when);
};

}  // namespace gm
