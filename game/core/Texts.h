#pragma once

namespace Gearmend {

// The popup's title, messages and button when a rewarded video fails or is cut short.
struct Texts {
  static constexpr const char* Ok = "OK";
  static constexpr const char* Sorry = "SORRY";
  static constexpr const char* MessageVideoFailed = "No video at the moment. Please try again.";
  static constexpr const char* MessageVideoCancelled = "You need to watch whole video.";
};

}  // namespace Gearmend
