#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "kit/halvix/assets/AssetsResourceVariant.h"

namespace Halvix::Assets {

// A configured resource with its default variant and optional variants.
class AssetsResource {
 public:
  std::string identifier;
  AssetsResourceVariant defaultVariant;
  std::vector<AssetsResourceVariant> variants;

  bool HasVariants() const { return !variants.empty(); }
  // Without variants the default one; else the first (in list order) among defaultVariants. Throws
  // std::invalid_argument when none is.
  AssetsResourceVariant& GetVariant(const std::vector<std::string>& defaultVariants);
  // Throws std::invalid_argument when there is no variant of that identifier.
  AssetsResourceVariant& GetVariant(std::string_view variantIdentifier);
};

}  // namespace Halvix::Assets
