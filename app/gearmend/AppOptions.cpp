/*
 * Turns the argument list into an AppOptions by giving gm::CommandLine a table of flags, where
 * each value flag carries a closure that checks its text and stores it in the struct. Parse and
 * Help build that table through the same Make, so the help text and the accepted flags cannot
 * drift apart. The closures hold references into the AppOptions passed to Make, which therefore
 * has to outlive the parser. Values are checked one flag at a time; the files and folders they
 * name are looked at later, by App.
 */
#include "app/gearmend/AppOptions.h"

#include <charconv>

#include "platform/cli/CommandLine.h"

#ifndef GM_VERSION
// Used when the build defines no version, so that Make and Version still have a string to show.
#define GM_VERSION "unknown"
#endif

namespace gearmend_app {

namespace {
using Error = std::optional<std::string>;

// The whole text must be one number: "12x" is refused, as are "", " 5" and "+5". With "12x", out
// already holds 12 when false comes back, so its content counts only after true.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

Error Invalid(const char* flag, const std::string& value, const char* expected) {
  return std::string("invalid value for ") + flag + ": '" + value + "' (" + expected + ")";
}

// Every flag of gearmend, in the order --help lists them. Adding a flag: a field in AppOptions and one
// entry here.
void Declare(gm::CommandLine& cli, AppOptions& o) {
  cli.Flag("--headless", o.headless,
           "No window even when a display is present; fixed steps of 1/fps simulated seconds");
  cli.Option("--data-dir", "DIR",
             "Persistent folder of progress and pictures (default $XDG_DATA_HOME/gearmend)",
             [&o](const std::string& v) -> Error {
               // App takes an empty dataDir to mean that no folder was given, so an explicit empty
               // value is refused here instead of being ignored.
               if (v.empty()) return std::string("--data-dir needs a folder");
               o.dataDir = v;
               return std::nullopt;
             });
  // The field is unsigned, and from_chars accepts no minus sign for such a type, so "-1" fails
  // instead of wrapping to a huge seed.
  cli.Option("--seed", "N", "Seed of the run's random generator (default 0)", [&o](const std::string& v) {
    return ParseNumber(v, o.seed) ? Error() : Invalid("--seed", v, "expected a non-negative integer");
  });
  cli.Option("--fps", "N", "Frames per second, 1 to 1000 (default 60)", [&o](const std::string& v) {
    // Parsed into a local so that a refused value leaves the default in place. Zero has to be kept
    // out because App divides by fps to get the length of a headless frame.
    int n = 0;
    if (!ParseNumber(v, n) || n < 1 || n > 1000) return Invalid("--fps", v, "expected 1 to 1000");
    o.fps = n;
    return Error();
  });
  cli.Option("--frames", "N",
             "Frames to run after the script and the bot (headless default 600 when neither is given; the "
             "window runs until closed)",
             [&o](const std::string& v) {
               // Zero is a real request and differs from an absent flag: App falls back to its own
               // frame count only while the optional is empty.
               int64_t n = 0;
               if (!ParseNumber(v, n) || n < 0) return Invalid("--frames", v, "expected a count");
               o.frames = n;
               return Error();
             });
  cli.Option("--size", "WxH",
             "Screen size in pixels, 16 to 8192 each (headless default 1080x1920, window 540x960)",
             [&o](const std::string& v) {
               // "1080x1920" splits at index 4 into "1080" and "1920". "1080x" fails on its empty
               // second half, and "10x20x30" fails because "20x30" is not one number.
               size_t x = v.find('x');
               int w = 0, h = 0;
               if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                   !ParseNumber(v.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192)
                 return Invalid("--size", v, "expected WxH, e.g. 1080x1920");
               o.width = w;
               o.height = h;
               // Width and height start out with the headless defaults, so App needs this mark to
               // know whether a window should use them or open at 540x960.
               o.sizeGiven = true;
               return Error();
             });
  // The inner closure refers to the field itself, not to the parameter, so it stays usable after
  // this call returns, as long as the AppOptions lives.
  auto text = [](std::string& target) {
    return [&target](const std::string& v) {
      target = v;
      return Error();
    };
  };
  cli.Option("--script", "FILE", "Automation steps (JSON) run before anything else; see docs/automation.md",
             text(o.script));
  cli.Option("--report", "FILE", "JSON summary written at the end: frames, seconds, preferences, state, cars",
             text(o.report));
  cli.Option("--screenshot", "FILE", "PNG of the last frame written at the end", text(o.screenshot));
  cli.Option("--settings", "FILE", "Settings of the outside services' stand-ins (JSON); see docs/settings.md",
             text(o.settings));
  cli.Option("--autoplay", "N", "A bot plays N whole cars after the script", [&o](const std::string& v) {
    int n = 0;
    if (!ParseNumber(v, n) || n < 0) return Invalid("--autoplay", v, "expected a number of cars");
    // Even 0 sets the optional, which makes App count the run as scripted: headless, it then adds
    // no default frames.
    o.autoplay = n;
    return Error();
  });
  cli.Option("--now", "DATETIME",
             "Local date and time the run starts at, e.g. 2026-12-24T23:59:50 (an offset such as +05:30 or Z "
             "sets the run's time zone); the clock then advances with the run's time",
             [&o](const std::string& v) {
               auto t = gm::LocalDateTime::ParseIso(v);
               if (!t) return Invalid("--now", v, "expected YYYY-MM-DDTHH:MM:SS with an optional offset");
               o.now = t;
               return Error();
             });
}

std::unique_ptr<gm::CommandLine> Make(AppOptions& o) {
  auto cli =
      std::make_unique<gm::CommandLine>("gearmend", "Gearmend: restore, paint and sell cars.", GM_VERSION);
  Declare(*cli, o);
  return cli;
}
}  // namespace

// Values go straight into out as flags are accepted, so after Error it may be partly filled.
AppOptions::Outcome AppOptions::Parse(const std::vector<std::string>& args, AppOptions& out,
                                      std::string& message) {
  auto cli = Make(out);
  switch (cli->Parse(args, message)) {
    case gm::CommandLine::Outcome::Run:
      return Outcome::Run;
    case gm::CommandLine::Outcome::Help:
      return Outcome::Help;
    case gm::CommandLine::Outcome::Version:
      return Outcome::Version;
    case gm::CommandLine::Outcome::Error:
      break;
  }
  return Outcome::Error;
}

std::string AppOptions::Help() {
  // Declare needs fields to bind to even when only the help text is wanted.
  AppOptions scratch;
  return Make(scratch)->Help();
}

std::string AppOptions::Version() {
  return GM_VERSION;
}

}  // namespace gearmend_app
