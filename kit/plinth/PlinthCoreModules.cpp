/*
 * Keeps the version table as one constant list and looks entries up by exact, case-sensitive name,
 * from top to bottom. The last three pairs hold application values, but VersionOf finds them in
 * the same way as the modules.
 */
#include "kit/plinth/PlinthCoreModules.h"

namespace Tarnwick {

const std::vector<std::pair<std::string, std::string>>& PlinthCoreModules::Modules() {
  // Built on the first call and kept until the process ends, so callers may hold on to the
  // returned reference.
  static const std::vector<std::pair<std::string, std::string>> modules = {
      {"halvix_core", "4.12.0.0/beta"},
      {"halvix_filtered_logger", "2.3.1.0/beta"},
      {"halvix_thread_utility", "1.8.0.0/beta"},
      {"halvix_text_utility", "1.4.2.0/beta"},
      {"halvix_application_metadata", "1.2.0.0/beta"},
      {"halvix_file_utility", "1.6.0.0/beta"},
      {"halvix_privacy", "3.1.0.0/beta"},
      {"halvix_privacy_views", "3.1.0.0/beta"},
      {CrossPromotion, "5.7.3.0/beta"},
      {QuollConnector, "2.9.1.0/beta"},
      {"halvix_crosspromotion_targets", "1.3.0.0/beta"},
      {"halvix_assets", "2.4.0.0/beta"},
      {Advertisements, "1.9.2.0/beta"},
      {"plinth_facade", "1.43.0.0/beta"},
      {"plinth_rewarded", "1.43.0.0/beta"},
      {"plinth_interstitial", "1.43.0.0/beta"},
      {"plinth_banner", "1.43.0.0/beta"},
      {"plinth_remote_config", "1.43.0.0/beta"},
      {"plinth_analytics", "1.43.0.0/beta"},
      {"plinth_attribution", "1.43.0.0/beta"},
      {"plinth_mediation_adapter", "1.43.0.0/beta"},
      {"Bundle Version", "1.1.10"},
      {"Product Name", "Gearmend"},
      {"Application Identifier", "com.gearmend"},
  };
  return modules;
}

std::string PlinthCoreModules::VersionOf(std::string_view id) {
  for (const auto& [key, value] : Modules())
    if (key == id) return value.substr(0, value.find('/'));
  return "";
}

}  // namespace Tarnwick
