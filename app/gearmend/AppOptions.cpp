#include "app/gearmend/AppOptions.h"

#include <charconv>
#include <limits>

namespace gearmend_app {

namespace {
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

const char* AppOptions::Usage() {
  return "usage: gearmend [--headless] [--data-dir DIR] [--seed N] [--fps N] [--frames N] [--size WxH]\n"
         "                [--script FILE] [--report FILE] [--screenshot FILE] [--settings FILE] [--autoplay "
         "N]\n";
}

std::optional<std::string> AppOptions::Parse(const std::vector<std::string>& args, AppOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&](std::string& out) -> std::optional<std::string> {
      if (i + 1 >= args.size()) return "missing value for " + flag;
      out = args[++i];
      return std::nullopt;
    };
    std::string v;
    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--data-dir") {
      if (auto e = value(o.dataDir)) return e;
      if (o.dataDir.empty()) return "--data-dir needs a folder";
    } else if (flag == "--seed") {
      if (auto e = value(v)) return e;
      if (!ParseNumber(v, o.seed))
        return "invalid value for --seed: '" + v + "' (expected a non-negative integer)";
    } else if (flag == "--fps") {
      if (auto e = value(v)) return e;
      if (!ParseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000)
        return "invalid value for --fps: '" + v + "' (expected 1 to 1000)";
    } else if (flag == "--frames") {
      if (auto e = value(v)) return e;
      int64_t n = 0;
      if (!ParseNumber(v, n) || n < 0) return "invalid value for --frames: '" + v + "' (expected a count)";
      o.frames = n;
    } else if (flag == "--size") {
      if (auto e = value(v)) return e;
      size_t x = v.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
          w < 16 || h < 16 || w > 8192 || h > 8192)
        return "invalid value for --size: '" + v + "' (expected WxH, e.g. 1080x1920)";
      o.width = w;
      o.height = h;
      o.sizeGiven = true;
    } else if (flag == "--script") {
      if (auto e = value(o.script)) return e;
    } else if (flag == "--report") {
      if (auto e = value(o.report)) return e;
    } else if (flag == "--screenshot") {
      if (auto e = value(o.screenshot)) return e;
    } else if (flag == "--settings") {
      if (auto e = value(o.settings)) return e;
    } else if (flag == "--autoplay") {
      if (auto e = value(v)) return e;
      int n = 0;
      if (!ParseNumber(v, n) || n < 0)
        return "invalid value for --autoplay: '" + v + "' (expected a number of cars)";
      o.autoplay = n;
    } else {
      return "unknown flag: " + flag;
    }
  }
  return std::nullopt;
}

}  // namespace gearmend_app
