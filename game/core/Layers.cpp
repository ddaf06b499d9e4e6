/*
 * Serves layer numbers from one shared cache: the getters all go through Get(), which resolves the
 * five names together when the cache is empty.
 */
#include "game/core/Layers.h"

#include <array>
#include <optional>

#include "platform/core/LayerMask.h"
#include "platform/core/StaticRegistry.h"

namespace Gearmend {

namespace {
struct Numbers {
  int defaultLayer, environment, preview, tool, shadow;
};
std::optional<Numbers>& Cached() {
  static std::optional<Numbers> numbers;
  return numbers;
}
// The callback empties the cache, so the next Get() asks LayerMask again instead of serving
// numbers from before the reset.
const bool registered = gm::StaticRegistry::Register([] { Cached().reset(); });

const Numbers& Get() {
  (void)registered;
  auto& n = Cached();
  if (!n)
    n = Numbers{gm::LayerMask::NameToLayer("Default"), gm::LayerMask::NameToLayer("Environment"),
                gm::LayerMask::NameToLayer("Preview"), gm::LayerMask::NameToLayer("Tool"),
                gm::LayerMask::NameToLayer("Shadow")};
  return *n;
}
}  // namespace

int Layers::Default() {
  return Get().defaultLayer;
}
int Layers::Environment() {
  return Get().environment;
}
int Layers::Preview() {
  return Get().preview;
}
int Layers::Tool() {
  return Get().tool;
}
int Layers::Shadow() {
  return Get().shadow;
}

}  // namespace Gearmend
