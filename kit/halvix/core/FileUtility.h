#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/halvix/core/TargetDirectory.h"

namespace Halvix::Utility {

// Files by folder. Relative paths are joined to their folder through the platform's safe join, so an
// absolute path or a ".." that climbs out is refused (an error line, an empty path, and every operation on
// it fails). Global paths are used as given. The packed assets and the application's data are read-only.
// Every operation that changes the disk returns whether it did; failures (a full disk, a denied folder) are
// logged with their reason, never reported as success. Safe from any thread.
class FileUtility {
 public:
  static constexpr std::string_view FileProtocol = "file://";
  static constexpr std::string_view DirectorySeparatorString = "/";

  // The absolute path, or empty when the relative path is refused. A value outside TargetDirectory throws
  // ArgumentOutOfRangeException for "targetDirectory".
  static std::string GetGlobalPathToFile(std::string_view relativeFilePath, TargetDirectory targetDirectory);

  static bool FileExists(std::string_view relativeFilePath, TargetDirectory targetDirectory);
  // UTF-8 text without a leading byte-order mark; none when the file does not exist or cannot be read. Packed
  // assets are read line by line, each line followed by "\n".
  static std::optional<std::string> ReadTextFile(std::string_view relativeFilePath,
                                                 TargetDirectory targetDirectory);
  // The whole file, to its end; none when it does not exist or cannot be read.
  static std::optional<std::vector<std::byte>> ReadBinaryFile(std::string_view relativeFilePath,
                                                              TargetDirectory targetDirectory);

  static bool WriteTextFile(std::string_view relativeFilePath, std::string_view text,
                            TargetDirectory targetDirectory);
  // Creates missing parent folders and replaces the file as a whole: on failure the previous file is intact.
  static bool WriteBinaryFile(std::string_view relativeFilePath, std::span<const std::byte> data,
                              TargetDirectory targetDirectory);
  // True when no file is there afterwards (a missing file is not an error).
  static bool DeleteFile(std::string_view relativeFilePath, TargetDirectory targetDirectory);
  // Moves a file onto a free path (creating its folder); an occupied destination is refused and both files
  // stay as they were. False when the source does not exist.
  static bool MoveFile(std::string_view oldRelativePath, std::string_view newRelativePath,
                       TargetDirectory targetDirectory);
  static bool CreateDirectory(std::string_view relativePath, TargetDirectory targetDirectory);
};

}  // namespace Halvix::Utility
