/*
 * Finds a configured resource by a linear search; the first match wins, and the returned reference
 * points into the list itself.
 */
#include "kit/halvix/assets/AssetsConfigNode.h"

#include <stdexcept>

namespace Halvix::Assets {

AssetsResource& AssetsConfigNode::FindResource(std::string_view name) {
  for (auto& r : resources)
    if (r.identifier == name) return r;
  throw std::invalid_argument("Could not find resource named \"" + std::string(name) +
                              "\" in Assets config.");
}

}  // namespace Halvix::Assets
