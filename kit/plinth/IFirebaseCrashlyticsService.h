#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace Halvix::Firebase {

// Crash reports: custom keys, log lines, the user id and handled errors; collection switched by the analytics
// consent. Main thread only.
class IFirebaseCrashlyticsService {
 public:
  virtual ~IFirebaseCrashlyticsService() = default;

  virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
  virtual void SetCustomKey(const std::string& key, int32_t value) = 0;
  virtual void SetCustomKey(const std::string& key, float value) = 0;
  virtual void SetCustomKey(const std::string& key, bool value) = 0;
  // A literal is text, not a boolean.
  void SetCustomKey(const std::string& key, const char* value) { SetCustomKey(key, std::string(value)); }
  virtual void LogMessage(const std::string& message) = 0;
  virtual void SetUserId(const std::string& identifier) = 0;
  virtual void LogException(const std::exception& exception) = 0;
  virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
};

}  // namespace Halvix::Firebase
