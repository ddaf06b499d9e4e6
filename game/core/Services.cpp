#include "game/core/Services.h"

#include <string>
#include <utility>

#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"

namespace Gearmend {

bool Services::VideoEnabled = true;

namespace {
Services::VideoSource& Source() {
  static Services::VideoSource source;
  return source;
}
const bool registered = gm::StaticRegistry::Register([] {
  Services::VideoEnabled = true;
  Source() = nullptr;
});
}  // namespace

void Services::ShowVideo(Video::Placement placement, VideoCallback callback) {
  (void)registered;
  if (!Source()) {
    gm::Console::Warning(std::string("Services: no rewarded video for ") +
                         Video::placements[static_cast<size_t>(placement)]);
    if (callback) callback(VideoResult::Fail);
    return;
  }
  Source()(placement, std::move(callback));
}

void Services::SetVideoSource(VideoSource source) {
  Source() = std::move(source);
}

}  // namespace Gearmend
