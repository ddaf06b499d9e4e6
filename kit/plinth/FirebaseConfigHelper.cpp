/*
 * Looks up remote configuration values and parses their text strictly. The lookups go through
 * FirebaseRemoteConfig; the parsers keep no state, trim white space first and return the caller's
 * fallback unless the whole remaining text is a valid value.
 */
#include "kit/plinth/FirebaseConfigHelper.h"

#include <charconv>
#include <cmath>

#include "kit/plinth/FirebaseRemoteConfig.h"
#include "kit/plinth/IFirebaseRemoteConfigService.h"

namespace Tarnwick {

namespace {
std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  // For " 5 " the first and last kept characters are both at index 1, so the length is 1 - 1 + 1 =
  // 1.
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

bool FirebaseConfigHelper::TryGetValueForKey(const std::string& configKey, std::string& currentValue) {
  auto service = FirebaseRemoteConfig::Service();
  if (!service || !service->IsRemoteConfigLoaded()) return false;
  const auto& values = service->RemoteConfig();
  auto it = values.find(configKey);
  // Only a truly empty value is refused here; one of white space alone is returned, whereas
  // GetValueForKey turns it into "".
  if (it == values.end() || it->second.empty()) return false;
  currentValue = it->second;
  return true;
}

std::string FirebaseConfigHelper::GetValueForKey(const std::string& key) {
  return FirebaseRemoteConfig::GetValueForKey(key);
}

bool FirebaseConfigHelper::ParseBool(std::string_view text, bool fallback) {
  text = Trim(text);
  if (EqualsIgnoreCase(text, "true")) return true;
  if (EqualsIgnoreCase(text, "false")) return false;
  return fallback;
}

double FirebaseConfigHelper::ParseNumber(std::string_view text, double fallback) {
  text = Trim(text);
  // from_chars does not accept a leading plus sign, so "+1.5" is cut to "1.5" first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end pointer rejects trailing text such as "12abc", and isfinite rejects "inf" and "nan",
  // which from_chars would accept.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
    return fallback;
  return v;
}

int64_t FirebaseConfigHelper::ParseInteger(std::string_view text, int64_t fallback) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // "3.0" stops at the point and a number beyond 64 bits gives a range error; both return the
  // fallback.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return fallback;
  return v;
}

}  // namespace Tarnwick
