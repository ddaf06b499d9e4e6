#include "platform/files/SafePath.h"

#include <string>
#include <system_error>
#include <vector>

namespace gm {

namespace fs = std::filesystem;

namespace {

bool IsDrivePrefix(std::string_view s) {
  return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Components of a normalised path, without the empty element a trailing separator leaves and without the
// lone "." that stands for the working directory.
std::vector<fs::path> Parts(const fs::path& p) {
  std::vector<fs::path> parts;
  for (const auto& part : p.lexically_normal()) {
    if (!part.empty() && part != ".") parts.push_back(part);
  }
  return parts;
}

}  // namespace

std::optional<fs::path> SafePath::Join(const fs::path& base, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  if (relative.front() == '/' || IsDrivePrefix(relative)) return std::nullopt;
  // Backslash is a plain character on Linux, but a name carrying one was meant for another system's
  // separator and would be read as a path there.
  if (relative.find('\\') != std::string_view::npos) return std::nullopt;
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;

  // Walk the components: '..' may only undo a component this input added itself.
  std::vector<std::string_view> kept;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view part = relative.substr(start, end - start);
    if (part == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    start = end + 1;
  }
  if (kept.empty()) return std::nullopt;

  fs::path result = base.lexically_normal();
  for (auto part : kept) result /= fs::path(std::string(part));
  return result;
}

bool SafePath::IsInside(const fs::path& base, const fs::path& candidate) {
  fs::path b = base;
  fs::path c = candidate;
  if (b.is_absolute() != c.is_absolute()) {
    std::error_code ec;
    b = fs::absolute(base, ec);
    if (ec) return false;
    c = fs::absolute(candidate, ec);
    if (ec) return false;
  }
  auto bp = Parts(b);
  auto cp = Parts(c);
  if (bp.size() > cp.size()) return false;
  for (size_t i = 0; i < bp.size(); ++i) {
    if (bp[i] != cp[i]) return false;
  }
  // Normalisation leaves ".." only at the front, so one past the prefix means the candidate climbed out.
  for (size_t i = bp.size(); i < cp.size(); ++i) {
    if (cp[i] == "..") return false;
  }
  return true;
}

}  // namespace gm
