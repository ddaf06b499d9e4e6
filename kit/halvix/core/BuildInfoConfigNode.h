#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "kit/halvix/core/ConfigNode.h"

namespace Halvix {

// What the build recorded about itself (key "BuildInfo"). The build writes its values (BuildInfoData, made
// by CMake); a "BuildInfo" entry of the configuration overrides them.
class BuildInfoConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "BuildInfo";

  BuildInfoConfigNode();

  std::string infoString = "N/A";
  std::string version;
  int32_t build = 0;
  std::string dateTimeText;  // invariant "yyyy-MM-dd HH:mm:ss" (or the date alone)

  // Parsed from dateTimeText; nothing when it does not parse (a patch may change it to anything).
  std::optional<std::chrono::sys_seconds> DateTime() const;
  static std::optional<std::chrono::sys_seconds> ParseDateTime(const std::string& text);

  // infoString = "<product> (<version> build:<number> (<date>))".
  void UpdateBuildInfo(const std::string& productName, const std::string& buildVersion, int32_t buildNumber,
                       const std::string& buildDate, const std::string& buildDateTime);

  std::string Key() const override { return NodeKey; }
};

// The build's recorded values.
class BuildInfo {
 public:
  static std::shared_ptr<BuildInfoConfigNode> ConfigNode();
  static std::string BuildVersion();
  static int32_t BuildNumber();
  static std::optional<std::chrono::sys_seconds> BuildDateTime();
  static std::string InfoString();
};

// Written by CMake when the build is configured.
struct BuildInfoData {
  static const char* const ProductName;
  static const char* const Version;
  static const int32_t Number;
  static const char* const Date;
  static const char* const DateTime;
};

}  // namespace Halvix
