#pragma once

namespace Gearmend {

// The game's bridge to the ads kit. Its process-wide switches default as the remote configuration would
// leave them; the remote values arrive with the kit.
class Services {
 public:
  // Whether rewarded videos may be offered ("AD_VIDEO_ENABLED").
  static bool VideoEnabled;
};

}  // namespace Gearmend
