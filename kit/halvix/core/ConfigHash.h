#pragma once

namespace Halvix::Data::Config {

// The MD5 digest (32 lower-case hex digits) of the packaged "Core/config.json", recorded by the build.
class ConfigHash {
 public:
  static const char* HashValue();
};

}  // namespace Halvix::Data::Config
