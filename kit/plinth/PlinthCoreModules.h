#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tarnwick {

// The modules of the two kits as built here, with their versions ("a.b.c.d/beta"), then three entries of
// the application. The facade sends them to the crash reports; attribution reads the version parts.
class PlinthCoreModules {
 public:
  static constexpr const char* CrossPromotion = "halvix_crosspromotion";
  static constexpr const char* QuollConnector = "halvix_crosspromotion_quoll";
  static constexpr const char* Advertisements = "halvix_advertisements";

  static const std::vector<std::pair<std::string, std::string>>& Modules();
  // The entry's text before the first "/"; "" for a module not listed.
  static std::string VersionOf(std::string_view id);
};

}  // namespace Tarnwick
