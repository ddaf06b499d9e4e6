#pragma once
#include <string>
#include <vector>

namespace gm {

// Opens a web page for the player (privacy policy, terms, the store's rating page). The desktop stands in
// for the device's browser: every opened URL is recorded for the run (the report lists them) and logged;
// nothing is launched. Safe from any thread.
class UrlOpener {
 public:
  static void Open(const std::string& url);
  static std::vector<std::string> Opened();
};

}  // namespace gm
