/*
 * Picks the variant of a resource that a load or download works on, and returns it by reference so
 * that the caller can change its run-time state. A failed lookup throws instead of falling back to
 * another variant.
 */
#include "kit/halvix/assets/AssetsResource.h"

#include <algorithm>
#include <stdexcept>

namespace Halvix::Assets {

AssetsResourceVariant& AssetsResource::GetVariant(const std::vector<std::string>& defaultVariants) {
  if (!HasVariants()) return defaultVariant;
  // With variants low, high and defaults {high, low} this returns low.
  for (auto& v : variants)
    if (std::find(defaultVariants.begin(), defaultVariants.end(), v.identifier) != defaultVariants.end())
      return v;
  throw std::invalid_argument("Resource with identifier \"" + identifier +
                              "\" contains at least one variant. None from default variants were found. Use "
                              "GetVariant with variantName instead.");
}

AssetsResourceVariant& AssetsResource::GetVariant(std::string_view variantIdentifier) {
  for (auto& v : variants)
    if (v.identifier == variantIdentifier) return v;
  throw std::invalid_argument("Variant with identifier \"" + std::string(variantIdentifier) +
                              "\" does not exist in \"" + identifier + "\" resource.");
}

}  // namespace Halvix::Assets
