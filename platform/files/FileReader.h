#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace gm {

// Reads a whole file of outside input without trusting it: only a regular file is read (a FIFO, device or
// folder is refused from the opened descriptor, so nothing blocks or streams for ever), and at most maxBytes.
class FileReader {
 public:
  // Returns an error ("is not a regular file", "is larger than N bytes", the system's reason), or nothing
  // with the file's bytes in out.
  static std::optional<std::string> ReadLimited(const std::filesystem::path& path, size_t maxBytes,
                                                std::string& out);
};

}  // namespace gm
