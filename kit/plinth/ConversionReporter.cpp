/*
 * Owns the single reporter, which Create replaces and the registry callback destroys. Either one
 * invalidates a pointer that Instance returned earlier, so callers should fetch it again rather
 * than store it.
 */
#include "kit/plinth/ConversionReporter.h"

#include "platform/core/StaticRegistry.h"

namespace Tarnwick {

namespace {
std::unique_ptr<ConversionReporter>& Held() {
  static std::unique_ptr<ConversionReporter> reporter;
  return reporter;
}
const bool registered = gm::StaticRegistry::Register([] { Held().reset(); });
}  // namespace

ConversionReporter* ConversionReporter::Instance() {
  (void)registered;
  return Held().get();
}

void ConversionReporter::Create(bool midCore) {
  if (midCore)
    Held() = std::make_unique<MidCoreConversionReporter>();
  else
    Held() = std::make_unique<ConversionReporter>();
}

}  // namespace Tarnwick
