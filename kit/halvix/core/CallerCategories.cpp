/*
 * Turns a compiler's function signature into a dotted name whose prefixes serve as log categories.
 * FromFunctionName cuts out the qualified name, splits it at "::" and stores one string plus the
 * end offset of each segment, so a category is a view of a prefix and not a string of its own.
 * ForSite puts two per-thread caches in front of that parsing, keyed by the address of the site's
 * function name.
 */
#include "kit/halvix/core/CallerCategories.h"

#include <cstring>
#include <memory>
#include <unordered_map>

namespace Halvix::FilteredLogger {

namespace {

// The qualified name of the function in a signature: the token that ends at the first top-level '('.
std::string_view QualifiedName(std::string_view s) {
  // The depth counters keep spaces and parentheses inside template arguments or square brackets
  // from counting. In "void A::B(int)" the space moves nameStart to 5 and the '(' ends the name,
  // leaving "A::B".
  int angle = 0, paren = 0, square = 0;
  size_t nameStart = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '<')
      ++angle;
    else if (c == '>')
      angle = angle > 0 ? angle - 1 : 0;
    else if (c == '[')
      ++square;
    else if (c == ']')
      square = square > 0 ? square - 1 : 0;
    else if (c == '{' && angle == 0 && paren == 0 && s.substr(i).starts_with("{anonymous}")) {
      i += std::strlen("{anonymous}") - 1;
    } else if (c == '(' && angle == 0 && square == 0) {
      if (s.substr(i).starts_with("(anonymous namespace)")) {
        // Skipped as a unit, since its '(' would end the name and its space would move nameStart.
        i += std::strlen("(anonymous namespace)") - 1;
        continue;
      }
      if (paren == 0) return s.substr(nameStart, i - nameStart);
      ++paren;
    } else if (c == ')') {
      paren = paren > 0 ? paren - 1 : 0;
    } else if (c == ' ' && angle == 0 && paren == 0 && square == 0) {
      nameStart = i + 1;
    }
  }
  return s.substr(nameStart);
}

}  // namespace

CallerCategories CallerCategories::FromFunctionName(std::string_view signature) {
  if (size_t with = signature.find(" [with "); with != std::string_view::npos)
    signature = signature.substr(0, with);
  std::string_view name = QualifiedName(signature);

  CallerCategories out;
  // Split on "::", dropping template arguments and anonymous namespaces.
  std::string segment;
  auto flush = [&] {
    if (segment.empty() || segment == "{anonymous}" || segment == "(anonymous namespace)") {
      segment.clear();
      return;
    }
    if (!out.full_.empty()) out.full_ += '.';
    out.full_ += segment;
    // For "Halvix.CrossPromo.Banner.Show" the ends are 6, 17, 24 and 29, so At(1) is the first 17
    // characters.
    out.ends_.push_back(static_cast<uint32_t>(out.full_.size()));
    segment.clear();
  };
  int angle = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '<' && !(segment == "operator" || segment.starts_with("operator<"))) {
      ++angle;
      continue;
    }
    if (c == '>' && angle > 0) {
      --angle;
      continue;
    }
    if (angle > 0) continue;
    if (c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      flush();
      ++i;
      continue;
    }
    segment += c;
  }
  // The last segment has no "::" after it, so it is still pending here.
  flush();
  return out;
}

namespace {
// The last site seen by this thread, in plain thread-locals (no construction guard on the hot path), in
// front of the per-thread map of every site.
thread_local const char* lastSite = nullptr;
thread_local const CallerCategories* lastCategories = nullptr;
}  // namespace

const CallerCategories& CallerCategories::ForSite(const std::source_location& site) {
  const char* key = site.function_name();
  // lastSite starts as null, so a null key would match on the first call; the second test covers
  // that.
  if (key == lastSite && lastCategories) return *lastCategories;
  thread_local std::unordered_map<const char*, std::unique_ptr<CallerCategories>> bySite;
  auto& slot = bySite[key];
  // Entries are not removed, so the returned reference stays valid until this thread ends.
  if (!slot) slot = std::make_unique<CallerCategories>(FromFunctionName(key ? key : ""));
  lastSite = key;
  lastCategories = slot.get();
  return *slot;
}

bool CallerCategories::Contains(std::string_view category) const {
  // Only whole segments match: "Halvix.Cross" has length 12, which is no segment end in
  // "Halvix.CrossPromo".
  for (uint32_t end : ends_)
    if (end == category.size() && std::string_view(full_).substr(0, end) == category) return true;
  return false;
}

std::vector<std::string> CallerCategories::ToList() const {
  std::vector<std::string> out;
  out.reserve(ends_.size());
  for (size_t i = 0; i < ends_.size(); ++i) out.emplace_back(At(i));
  return out;
}

}  // namespace Halvix::FilteredLogger
