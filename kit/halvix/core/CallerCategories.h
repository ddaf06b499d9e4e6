#pragma once
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace Halvix::FilteredLogger {

// The categories of a call site: every dotted prefix of the calling function's full name, shortest first.
// A call from Halvix::CrossPromo::Banner::Show gives "Halvix", "Halvix.CrossPromo",
// "Halvix.CrossPromo.Banner" and "Halvix.CrossPromo.Banner.Show". Lambdas count as the function they are
// written in, template arguments are dropped, anonymous namespaces are skipped.
class CallerCategories {
 public:
  // From the compiler's function signature ("void Halvix::CrossPromo::Banner::Show(int)").
  static CallerCategories FromFunctionName(std::string_view signature);
  // Parsed once per call site and thread, then served from a per-thread cache (no lock, no allocation).
  static const CallerCategories& ForSite(const std::source_location& site);

  const std::string& FullName() const { return full_; }
  size_t Count() const { return ends_.size(); }
  std::string_view At(size_t index) const { return std::string_view(full_).substr(0, ends_[index]); }
  bool Contains(std::string_view category) const;
  std::vector<std::string> ToList() const;

 private:
  std::string full_;
  std::vector<uint32_t> ends_;
};

}  // namespace Halvix::FilteredLogger
