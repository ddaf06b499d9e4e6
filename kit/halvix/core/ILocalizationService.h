#pragma once
#include <string>

namespace Halvix::Localization {

// Texts by key in the player's language. This game ships no localization module; views that can use one
// look for it and fall back to their configured texts.
class ILocalizationService {
 public:
  virtual ~ILocalizationService() = default;
  virtual std::string GetString(const std::string& key) = 0;
};

}  // namespace Halvix::Localization
