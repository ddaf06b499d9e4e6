#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace Halvix::Firebase {

// An event parameter: nothing (sent as an empty text), a boolean, a 32- or 64-bit integer, a float, a double
// or a text.
using AnalyticsValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

// Analytics: events with parameters, once-only events, user properties, gated on the analytics consent.
// Main thread only.
class IFirebaseService {
 public:
  virtual ~IFirebaseService() = default;

  virtual void LogEvent(const std::string& eventName) = 0;
  virtual void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) = 0;
  // Sends the event (without parameters) once in the life of the installation: it counts as sent once a
  // collecting backend took it, so one asked for before the consent goes out after the grant.
  virtual void LogEventOnce(const std::string& eventName) = 0;
  virtual void SetConsent(bool hasConsent) = 0;
  virtual void SetUserId(const std::string& userID) = 0;
  virtual void SetUserPropertyString(const std::string& name, const std::string& value) = 0;
  // The backend's id of this installation; empty until it answered.
  virtual const std::string& AppInstanceId() const = 0;
  virtual void SetAppInstanceId(const std::string& id) = 0;
};

}  // namespace Halvix::Firebase
