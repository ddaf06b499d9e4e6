/*
 * Holds the run's settings as one JSON document that is checked in full before it is stored. Load
 * and LoadText clear the old state, parse the text and pass the result to Accept, which walks it
 * with CheckMembers and Check. Those two call each other for nested sections, building the dotted
 * path that Lookup finds in the schema table. The first error stops the walk and leaves nothing
 * loaded. The accessors descend the stored document by the same dotted paths and give the fallback
 * when a path is missing or holds another type.
 */
#include "platform/settings/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"
#include "platform/files/FileReader.h"
#include "platform/json/JsonReader.h"

namespace gm {

namespace {

// What a key may hold. A key may accept more than one kind (a conversion is "organic" or an object).
enum Kind : unsigned {
  // Each kind is its own bit, so a key can join several: attribution.conversion has 1 | 8 = 9 and
  // passes the object test as well as the text test in Check.
  kObject = 1,  // a section: its members are keys of the table
  kNumber = 2,  // finite, within [min, max]
  kBool = 4,
  kText = 8,   // any text, or one of choices when given
  kUrl = 16,   // a server address (CheckServerUrl)
  kTexts = 32  // a list of texts
};

// As a maximum this means no upper limit, and Range then prints the lower bound alone.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A number key listed without bounds gets 0 to infinity, so negative values are refused unless an
// entry sets its own minimum.
struct Key {
  std::string_view path;
  unsigned kinds;
  double min = 0, max = kInf;     // numbers only
  std::string_view choices = {};  // "|"-separated allowed texts
};

// The schema: every key the settings file may hold. Rates are probabilities (0..1); times are engine
// seconds (>= 0). Add a key here and document it in docs/settings.md.
constexpr Key kSchema[] = {
    {"servers", kObject},
    {"servers.remote_config", kUrl},
    {"servers.analytics", kUrl},
    {"servers.impressions", kUrl},
    {"servers.quoll", kUrl},
    {"servers.assets", kUrl},
    {"servers.connectivity_probe", kUrl},
    {"remote_config", kObject},
    {"remote_config.file", kText},
    {"remote_config.latency_s", kNumber},
    {"remote_config.fail", kBool},
    {"remote_config.no_network", kBool},
    {"consent", kObject},
    {"consent.answer", kText, 0, kInf, "accept|never"},
    {"consent.after_s", kNumber},
    {"advertising_id", kObject},
    {"advertising_id.limit_tracking", kBool},
    {"advertising_id.answer", kBool},
    {"mediation", kObject},
    {"mediation.fill_rate", kNumber, 0, 1},
    {"mediation.load_latency_s", kNumber},
    {"mediation.show_failure_rate", kNumber, 0, 1},
    {"mediation.early_close_rate", kNumber, 0, 1},
    {"mediation.ad_seconds", kNumber},
    {"mediation.revenue", kNumber},
    {"mediation.callbacks", kBool},
    {"mediation.lost_outcomes", kNumber},
    {"mediation.auto_close", kBool},
    {"mediation.capped_placements", kTexts},
    {"attribution", kObject},
    {"attribution.conversion", kObject | kText, 0, kInf, "organic"},
    {"attribution.conversion.media_source", kText},
    {"attribution.conversion.campaign", kText},
    {"attribution.delay_s", kNumber},
    {"attribution.answer", kBool},
    {"web_views", kObject},
    {"web_views.show_failure_rate", kNumber, 0, 1},
    {"web_views.ad_seconds", kNumber},
    {"web_views.click", kBool},
    {"web_views.early_close_rate", kNumber, 0, 1},
    {"web_views.auto_close", kBool},
    {"installed_apps", kTexts},
    // The cross-promotion units' pages.
    {"cross_promotion", kObject},
    {"cross_promotion.banner_html_container", kUrl},
    {"locale", kText},
    {"tablet", kBool},
    // Analytics and display (the analytics backend and the display-metrics native).
    {"analytics", kObject},
    {"analytics.batch_size", kNumber, 1, 1000},
    {"analytics.flush_s", kNumber},
    {"display", kObject},
    {"display.xdpi", kNumber},
    {"display.ydpi", kNumber},
    // The local-notification service.
    {"notifications", kObject},
    {"notifications.permission_granted", kBool},
    {"notifications.toast_s", kNumber},
};

// Compares the whole dotted path, case included. The pointer leads into the constant table and
// stays valid for the whole run.
const Key* Lookup(std::string_view path) {
  for (const Key& k : kSchema)
    if (k.path == path) return &k;
  return nullptr;
}

// Compares text with one choice per turn. For "accept|never" and "never", the bar is at 6,
// "accept" differs, 7 characters are removed, and the remaining "never" matches. Empty choices
// match nothing, so Check tests for them first.
bool IsChoice(std::string_view choices, std::string_view text) {
  while (!choices.empty()) {
    size_t bar = choices.find('|');
    if (choices.substr(0, bar) == text) return true;
    if (bar == std::string_view::npos) break;
    choices.remove_prefix(bar + 1);
  }
  return false;
}

// Turns "accept|never" into "accept" or "never", each in quotes, for error messages.
std::string Quoted(std::string_view choices) {
  std::string out;
  while (true) {
    size_t bar = choices.find('|');
    out += "\"" + std::string(choices.substr(0, bar)) + "\"";
    if (bar == std::string_view::npos) return out;
    choices.remove_prefix(bar + 1);
    out += " or ";
  }
}

// Names the kinds a key takes, joined by "or"; for attribution.conversion the result is: an object
// or "organic".
std::string Expected(const Key& key) {
  std::vector<std::string> parts;
  if (key.kinds & kObject) parts.push_back("an object");
  if (key.kinds & kNumber) parts.push_back("a number");
  if (key.kinds & kBool) parts.push_back("true or false");
  if (key.kinds & kText) parts.push_back(key.choices.empty() ? "a text" : Quoted(key.choices));
  if (key.kinds & kUrl) parts.push_back("a server URL");
  if (key.kinds & kTexts) parts.push_back("a list of texts");
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? " or " : "") + parts[i];
  return out;
}

// Gives "from 0 to 1" for mediation.fill_rate and "at least 0" for mediation.load_latency_s, which
// has no upper limit.
std::string Range(const Key& key) {
  auto num = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  if (key.max == kInf) return "at least " + num(key.min);
  return "from " + num(key.min) + " to " + num(key.max);
}

// Declared ahead because CheckMembers and Check call each other.
bool Check(const Key& key, const std::string& path, Json& value, std::string& error);

// Checks every member of an object (the document, or a section under prefix); unknown ones are warned about
// and dropped.
bool CheckMembers(const std::string& prefix, Json& object, std::string& error) {
  // The loop header has no increment: erase already returns the next member, and a second step
  // would skip one.
  for (auto it = object.begin(); it != object.end();) {
    std::string path = prefix.empty() ? it.key() : prefix + "." + it.key();
    const Key* key = Lookup(path);
    // An unknown section goes with all its contents unchecked, so a wrong value inside it does not
    // refuse the file.
    if (!key) {
      Console::Warning("Settings: unknown key '" + path + "' ignored");
      it = object.erase(it);
      continue;
    }
    if (!Check(*key, path, it.value(), error)) return false;
    ++it;
  }
  return true;
}

// Checks one value against its key.
bool Check(const Key& k, const std::string& path, Json& value, std::string& error) {
  // Tries the kinds in turn, and the first permitted one that fits the value's JSON type decides
  // the result. A value that fits none reaches the general message at the end.
  const Key* key = &k;
  // The value is passed on as mutable because unknown members are erased from nested sections too.
  if ((key->kinds & kObject) && value.is_object()) return CheckMembers(path, value, error);
  if ((key->kinds & kNumber) && value.is_number()) {
    double v = value.get<double>();
    // Both bounds are allowed values: a fill rate of 1 passes and 1.01 is refused.
    if (!std::isfinite(v) || v < key->min || v > key->max) {
      error = "'" + path + "' must be " + Range(*key) + " (found " + value.dump() + ")";
      return false;
    }
    return true;
  }
  if ((key->kinds & kBool) && value.is_boolean()) return true;
  if ((key->kinds & kText) && value.is_string()) {
    if (key->choices.empty() || IsChoice(key->choices, value.get_ref<const std::string&>())) return true;
    error = "'" + path + "' must be " + Quoted(key->choices) + " (found " + value.dump() + ")";
    return false;
  }
  if ((key->kinds & kUrl) && value.is_string()) {
    // The optional holds the reason for a refusal, so a set result is the failure case.
    if (auto why = Settings::CheckServerUrl(value.get_ref<const std::string&>())) {
      error = "'" + path + "': " + *why;
      return false;
    }
    return true;
  }
  if ((key->kinds & kTexts) && value.is_array()) {
    for (const Json& item : value)
      if (!item.is_string()) {
        error = "'" + path + "' must be a list of texts (found " + item.dump() + ")";
        return false;
      }
    return true;
  }
  std::string found = value.dump();
  // Keeps the message short when a whole section stands in the wrong place: 37 characters plus
  // three dots make 40.
  if (found.size() > 40) found = found.substr(0, 37) + "...";
  error = "'" + path + "' must be " + Expected(*key) + " (found " + found + ")";
  return false;
}

struct State {
  Json document;  // validated; null when nothing is loaded
  std::filesystem::path source;
};
// The state is built on first use, so it exists for whichever caller comes first, even during
// static initialisation.
State& S() {
  static State state;
  return state;
}

// The constant exists for its initialiser, which registers the reset during static initialisation.
const bool registered = StaticRegistry::Register([] { Settings::Reset(); });

bool IsLoopbackIPv4(std::string_view host) {
  int parts = 0;
  unsigned first = 0;
  while (true) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(host.data(), host.data() + host.size(), v);
    if (ec != std::errc() || end == host.data() || v > 255) return false;
    if (parts == 0) first = v;
    ++parts;
    host.remove_prefix(static_cast<size_t>(end - host.data()));
    if (host.empty()) break;
    // Text after the fourth number is refused, so a host name that merely begins like
    // 127.0.0.1.example does not count as loopback.
    if (host[0] != '.' || parts == 4) return false;
    host.remove_prefix(1);
  }
  return parts == 4 && first == 127;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The parameter is unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

std::optional<std::string> Settings::CheckServerUrl(std::string_view url) {
  std::string lower = Lower(url);
  bool https = lower.rfind("https://", 0) == 0;
  bool http = lower.rfind("http://", 0) == 0;
  if (!https && !http)
    return std::string("a server URL starts with https:// (or http:// for loopback hosts)");
  std::string_view rest = url.substr(https ? 8 : 7);
  // Without a path, query or fragment the search gives npos, and substr then takes all of the
  // rest.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials in a URL would end up in logs; and "user@host" hides the real host from a quick look.
  if (authority.find('@') != std::string_view::npos)
    return std::string("a server URL must not hold credentials");
  std::string_view host = authority, port;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::string("the URL's IPv6 host has no closing ]");
    // The brackets keep the address's own colons apart from the port's: [::1]:8080 gives the host
    // ::1 and the port 8080.
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::string("the URL's host is malformed");
      port = after.substr(1);
    }
  } else if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
    // The split is at the first colon, so an IPv6 address needs brackets; a bare ::1 would leave
    // an empty host and be refused below.
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::string("the URL has no host");
  if (!port.empty() || authority.find(':') != std::string_view::npos) {
    unsigned p = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    // Parsing must reach the end of the port, which refuses 80x, and a number too large for
    // unsigned is caught through ec.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || p == 0 || p > 65535)
      return std::string("the URL's port must be 1 to 65535");
  }
  std::string h = Lower(host);
  bool loopback = h == "localhost" || h == "::1" || IsLoopbackIPv4(h);
  if (http && !loopback) return std::string("http:// is accepted only for loopback hosts; use https://");
  return std::nullopt;
}

// Takes the document by value because the check erases unknown members from it.
bool Settings::Accept(Json document, const std::filesystem::path& source, std::string& error) {
  Reset();
  if (!document.is_object()) {
    error = "expected a JSON object of settings";
    return false;
  }
  // The empty prefix makes a top-level path the bare member name, such as "mediation".
  if (!CheckMembers("", document, error)) return false;
  S().document = std::move(document);
  S().source = source;
  return true;
}

bool Settings::Load(const std::filesystem::path& file, std::string& error) {
  std::string text;
  std::string why;
  // Clears here as well as in Accept, because a file that cannot be read or parsed never gets that
  // far.
  Reset();
  if (auto e = FileReader::ReadLimited(file, kMaxFileBytes, text)) {
    error = "cannot read settings '" + file.string() + "': " + *e;
    return false;
  }
  Json document;
  // Accept runs only after a successful parse, and whichever step fails leaves its reason in why.
  if (!JsonReader::Parse(text, document, why) || !Accept(std::move(document), file, why)) {
    error = "settings '" + file.string() + "': " + why;
    return false;
  }
  Console::Info("Settings read from " + file.string());
  return true;
}

// Passes on the parser's or Accept's message without the file prefix that Load adds.
bool Settings::LoadText(std::string_view json, std::string& error) {
  Json document;
  Reset();
  if (!JsonReader::Parse(json, document, error)) return false;
  return Accept(std::move(document), "text", error);
}

void Settings::Reset() {
  S().document = Json();
  S().source.clear();
}

// Only objects are ever stored, so an empty settings object counts as loaded while the null left
// by Reset does not.
bool Settings::Loaded() {
  return S().document.is_object();
}

const std::filesystem::path& Settings::Source() {
  return S().source;
}

// Follows one name per turn: "mediation.fill_rate" finds "mediation", drops 10 characters and
// returns the member "fill_rate". The pointer leads into the stored document, so it must not be
// kept across a Load or Reset.
const Json* Settings::Find(std::string_view dottedPath) {
  const Json* at = &S().document;
  while (true) {
    // Covers the case of nothing loaded, and a path that runs through a plain value: with the
    // conversion given as "organic", attribution.conversion.campaign is absent.
    if (!at->is_object()) return nullptr;
    size_t dot = dottedPath.find('.');
    auto it = at->find(std::string(dottedPath.substr(0, dot)));
    if (it == at->end()) return nullptr;
    at = &*it;
    if (dot == std::string_view::npos) return at;
    dottedPath.remove_prefix(dot + 1);
  }
}

double Settings::Number(std::string_view path, double fallback) {
  const Json* v = Find(path);
  return v && v->is_number() ? v->get<double>() : fallback;
}

bool Settings::Bool(std::string_view path, bool fallback) {
  const Json* v = Find(path);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

// Returns a copy, which stays valid after a later Reset, unlike the pointer from Find.
std::string Settings::Text(std::string_view path, std::string_view fallback) {
  const Json* v = Find(path);
  return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

std::optional<std::string> Settings::ServerUrl(std::string_view name) {
  const Json* v = Find("servers." + std::string(name));
  if (!v || !v->is_string() || CheckServerUrl(v->get_ref<const std::string&>())) return std::nullopt;
  return v->get<std::string>();
}

}  // namespace gm
