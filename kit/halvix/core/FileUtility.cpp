/*
 * Reads, writes, moves and deletes files addressed by a folder kind plus a relative path. Each
 * operation turns that pair into one path string through GetGlobalPathToFile, where an empty
 * string means there is nothing usable, and then works on that string with POSIX calls,
 * std::filesystem or the platform's file writer. Operations that change the disk turn away the
 * read-only folders before they resolve a path. Low-level failures travel as errno numbers, zero
 * meaning success, until ReportFailure turns them into a log line. No state is kept between calls.
 */
#include "kit/halvix/core/FileUtility.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "kit/halvix/core/Application.h"
#include "kit/halvix/core/ArgumentOutOfRangeException.h"
#include "kit/halvix/core/Log.h"
#include "platform/files/FileWriter.h"
#include "platform/files/SafePath.h"

namespace Halvix::Utility {

namespace fs = std::filesystem;

namespace {

bool IsReadOnly(TargetDirectory target) {
  return target == TargetDirectory::StreamingAssets || target == TargetDirectory::DataPath;
}

// The refusal lines for the read-only folders; writes and other changes are told apart.
void RefuseWrite(TargetDirectory target) {
  if (target == TargetDirectory::StreamingAssets)
    Log::Error("You can't write to Streaming assets in runtime!");
  else
    Log::Error("You can't write to the application's data folder in runtime!");
}
void RefuseChange(TargetDirectory target) {
  if (target == TargetDirectory::StreamingAssets)
    Log::Error("You can't modify Streaming Assets in runtime!");
  else
    Log::Error("You can't modify the application's data folder in runtime!");
}

std::string Reason(int error) {
  // A used-up quota (EDQUOT) reads the same as a full disk (ENOSPC): in both cases the data did
  // not fit.
  if (error == ENOSPC || error == EDQUOT) return "not enough space on disk";
  return std::strerror(error);
}

// The path follows the words in what, giving lines such as "Writing /a/b failed: not enough space
// on disk."; MoveFile therefore puts its source path and "to" into what.
void ReportFailure(std::string_view what, const std::string& path, int error) {
  Log::Error(std::string(what) + " " + path + " failed: " + Reason(error) + ".");
}

// Reads a whole file to its end; the errno on failure (ENOENT when absent).
int ReadAll(const std::string& path, std::string& out) {
  int fd;
  // A signal can interrupt open before it finishes; that is not a failure of the file, so the call
  // is repeated.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  out.clear();
  char buffer[64 * 1024];
  int error = 0;
  // Reads until read returns 0 instead of relying on a reported size, so a short read or a file
  // that grows meanwhile is handled. After an error, out may hold the part read so far, so callers
  // must check the result before using it.
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept in a local because the close below may overwrite errno.
      error = errno;
      break;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return error;
}

// The error_code overload answers false instead of throwing when the path cannot be examined.
// Links are followed, and a folder gives false.
bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// Creates the folder that will hold path; false (logged) when it cannot.
bool EnsureParent(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  // A bare name such as "a.txt", possible with a Global path, has no parent part and is turned
  // down here.
  if (parent.empty()) {
    Log::Error("Can't get parent directory of target path " + path);
    return false;
  }
  std::error_code ec;
  fs::create_directories(parent, ec);
  // The return value of create_directories is no use here: it is false when the folder already
  // exists, which is fine. Only ec tells a failure.
  if (ec) {
    ReportFailure("Creating the folder", parent.string(), ec.value());
    return false;
  }
  return true;
}

// Removes one leading mark at most. The result is a view into the caller's text and must not
// outlive it.
std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

}  // namespace

std::string FileUtility::GetGlobalPathToFile(std::string_view relativeFilePath,
                                             TargetDirectory targetDirectory) {
  std::string base;
  switch (targetDirectory) {
    case TargetDirectory::Global:
      return std::string(relativeFilePath);
    case TargetDirectory::DataPath:
      base = Application::DataPath();
      break;
    case TargetDirectory::PersistentDataPath:
      base = Application::PersistentDataPath();
      break;
    case TargetDirectory::Cache:
      base = Application::TemporaryCachePath();
      break;
    case TargetDirectory::StreamingAssets:
      base = Application::StreamingAssetsPath();
      break;
    // An enum variable can hold a number without an enumerator after a cast, so this branch is
    // reachable.
    default:
      throw ArgumentOutOfRangeException("targetDirectory", "Unsupported TargetDirectory");
  }
  std::optional<fs::path> joined = gm::SafePath::Join(base, relativeFilePath);
  if (!joined) {
    Log::Error("Refused the path \"" + std::string(relativeFilePath) +
               "\": it must be relative and stay inside its folder.");
    return {};
  }
  return joined->string();
}

bool FileUtility::FileExists(std::string_view relativeFilePath, TargetDirectory targetDirectory) {
  return IsRegularFile(GetGlobalPathToFile(relativeFilePath, targetDirectory));
}

std::optional<std::string> FileUtility::ReadTextFile(std::string_view relativeFilePath,
                                                     TargetDirectory targetDirectory) {
  std::string path = GetGlobalPathToFile(relativeFilePath, targetDirectory);
  // A missing file or a refused path gives none without a read error being logged; a file that
  // disappears after this check is reported by ReadAll as ENOENT and logged.
  if (!IsRegularFile(path)) return std::nullopt;
  std::string bytes;
  if (int error = ReadAll(path, bytes)) {
    ReportFailure("Reading", path, error);
    return std::nullopt;
  }
  std::string_view text = WithoutByteOrderMark(bytes);
  if (targetDirectory != TargetDirectory::StreamingAssets) return std::string(text);
  // Packed assets come through a line reader: every line ends in "\n", whatever ended it before.
  std::string lines;
  // The extra byte is for the "\n" added to a last line that had no ending, the only case in which
  // the result is longer than the text.
  lines.reserve(text.size() + 1);
  // For "a\r\nb" the first pass appends "a\n" and moves start to 3, the second appends "b\n". Text
  // that already ends in a line break gets no extra empty line, and empty text stays empty.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.append(text.substr(start, end - start));
    lines.push_back('\n');
    // Steps over the second half of "\r\n" so the pair counts as one break; "\n\r" still counts as
    // two.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::optional<std::vector<std::byte>> FileUtility::ReadBinaryFile(std::string_view relativeFilePath,
                                                                  TargetDirectory targetDirectory) {
  std::string path = GetGlobalPathToFile(relativeFilePath, targetDirectory);
  if (!IsRegularFile(path)) return std::nullopt;
  std::string bytes;
  if (int error = ReadAll(path, bytes)) {
    ReportFailure("Reading", path, error);
    return std::nullopt;
  }
  std::vector<std::byte> data(bytes.size());
  // An empty vector or string may hand out a null data pointer, which memcpy must not be given
  // even for zero bytes.
  if (!bytes.empty()) std::memcpy(data.data(), bytes.data(), bytes.size());
  return data;
}

bool FileUtility::WriteTextFile(std::string_view relativeFilePath, std::string_view text,
                                TargetDirectory targetDirectory) {
  // The bytes go out as they are: no byte-order mark is added and line endings are not converted.
  return WriteBinaryFile(relativeFilePath, std::as_bytes(std::span(text.data(), text.size())),
                         targetDirectory);
}

bool FileUtility::WriteBinaryFile(std::string_view relativeFilePath, std::span<const std::byte> data,
                                  TargetDirectory targetDirectory) {
  if (IsReadOnly(targetDirectory)) {
    RefuseWrite(targetDirectory);
    return false;
  }
  std::string path = GetGlobalPathToFile(relativeFilePath, targetDirectory);
  // Covers a path refused by the safe join, which has been logged by then, and an empty Global
  // path, which has not.
  if (path.empty()) return false;
  if (!EnsureParent(path)) return false;
  if (int error = gm::FileWriter::WriteAtomically(path, data.data(), data.size())) {
    ReportFailure("Writing", path, error);
    return false;
  }
  return true;
}

bool FileUtility::DeleteFile(std::string_view relativeFilePath, TargetDirectory targetDirectory) {
  if (IsReadOnly(targetDirectory)) {
    RefuseChange(targetDirectory);
    return false;
  }
  std::string path = GetGlobalPathToFile(relativeFilePath, targetDirectory);
  if (path.empty()) return false;
  // Anything but a regular file, a folder included, counts as "no file here": it is left in place
  // and the answer is true.
  if (!IsRegularFile(path)) return true;
  // ENOENT means someone else removed the file after the check above, so the wanted state is
  // reached anyway.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    ReportFailure("Deleting", path, errno);
    return false;
  }
  return true;
}

bool FileUtility::MoveFile(std::string_view oldRelativePath, std::string_view newRelativePath,
                           TargetDirectory targetDirectory) {
  if (IsReadOnly(targetDirectory)) {
    RefuseChange(targetDirectory);
    return false;
  }
  std::string from = GetGlobalPathToFile(oldRelativePath, targetDirectory);
  std::string to = GetGlobalPathToFile(newRelativePath, targetDirectory);
  if (from.empty() || to.empty() || !IsRegularFile(from)) return false;
  std::error_code ec;
  // symlink_status looks at the link itself, so even a link that points nowhere makes the
  // destination occupied.
  if (fs::exists(fs::symlink_status(to, ec))) {
    Log::Error("Cannot move file to the occupied path.");
    return false;
  }
  if (!EnsureParent(to)) return false;
  // The destination may become occupied after the check above, so the move itself must also refuse
  // to replace; that late case comes back as EEXIST and gets the same message.
  int error = gm::FileWriter::MoveNoReplace(from, to);
  if (error == EXDEV) {
    // Another file system: copy (refusing an occupied target), then drop the source.
    fs::copy_file(from, to, fs::copy_options::none, ec);
    // With no copy options an existing destination is reported as EEXIST, so the check below
    // treats it like a refused move. The source is removed only after a complete copy.
    error = ec ? ec.value() : 0;
    if (!error) fs::remove(from, ec);
  }
  if (error == EEXIST) {
    Log::Error("Cannot move file to the occupied path.");
    return false;
  }
  if (error) {
    ReportFailure("Moving " + from + " to", to, error);
    return false;
  }
  return true;
}

bool FileUtility::CreateDirectory(std::string_view relativePath, TargetDirectory targetDirectory) {
  if (IsReadOnly(targetDirectory)) {
    RefuseChange(targetDirectory);
    return false;
  }
  std::string path = GetGlobalPathToFile(relativePath, targetDirectory);
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // The second test catches a path that ends up not being a folder although no error was set;
  // ENOTDIR then supplies the reason for the log.
  if (ec || !fs::is_directory(path, ec)) {
    ReportFailure("Creating the folder", path, ec ? ec.value() : ENOTDIR);
    return false;
  }
  return true;
}

}  // namespace Halvix::Utility
