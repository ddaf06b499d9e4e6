/*
 * Reads a JSON array of steps, checks the whole array before the first step runs, then plays it
 * through callbacks. Load reads the file and hands the JSON to Parse, which turns each object into
 * a Step; Run walks the steps in order and reaches the game through Hooks alone. The field names
 * passed in as Vocabulary let a misspelled state or car field fail at load time. Errors travel as
 * optional strings, empty on success, and count steps from 1.
 */
#include "app/gearmend/AutomationScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/files/FileReader.h"
#include "platform/files/SafePath.h"
#include "platform/json/JsonReader.h"

namespace gearmend_app {

namespace {
using Error = std::optional<std::string>;

std::string Where(size_t i) {
  return "step " + std::to_string(i + 1);
}

// A JSON text for messages, cut short so a huge value does not flood the terminal.
std::string Shown(const gm::Json& v) {
  // The replace handler matters because the default one throws on invalid UTF-8, and this runs
  // while an error is being reported.
  std::string text = v.dump(-1, ' ', false, gm::Json::error_handler_t::replace);
  // A text of 61 characters becomes 57 plus three dots, so the result is never longer than 60.
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// An integer from min to max, whatever JSON number type holds it (never cast from a double).
bool ReadCount(const gm::Json& v, int64_t min, int64_t max, int64_t& out) {
  // Unsigned has to be tested first, because is_number_integer is true for it as well. Comparing
  // before the cast stops a value above the int64_t range from turning negative and slipping past
  // the max check. The cast of max relies on max not being negative.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(max)) return false;
    out = static_cast<int64_t>(u);
  } else if (v.is_number_integer()) {
    out = v.get<int64_t>();
  } else {
    // A number written as 5.0 is held as a floating value and ends up here, so counts must be
    // written without a fraction.
    return false;
  }
  return out >= min && out <= max;
}

// Accepts integers as well as fractions, with both bounds included. ReadPoint uses it for
// coordinates too, so the range may be negative.
bool ReadSeconds(const gm::Json& v, double min, double max, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out) && out >= min && out <= max;
}

// x and y are written only after both entries have passed, so a refused point leaves them as they
// were.
bool ReadPoint(const gm::Json& v, float& x, float& y) {
  if (!v.is_array() || v.size() != 2) return false;
  double p[2];
  for (int i = 0; i < 2; ++i)
    if (!ReadSeconds(v[i], -AutomationScript::kMaxCoordinate, AutomationScript::kMaxCoordinate, p[i]))
      return false;
  x = static_cast<float>(p[0]);
  y = static_cast<float>(p[1]);
  return true;
}

bool Known(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string List(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  // An empty vocabulary yields this phrase, so the message reads "takes a field name (none without
  // the game)" instead of ending in empty brackets.
  return out.empty() ? "none without the game" : out;
}

// The keys a step or condition may hold besides its own: anything else is refused.
Error OnlyKeys(const gm::Json& object, std::initializer_list<const char*> allowed, const std::string& what) {
  // Each key of the object is compared, so allowed must list the step's own key too. Without this
  // check a misspelled "timout" beside "wait" would be ignored and the default time-out used.
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) return what + " has an unknown key \"" + it.key() + "\"";
  }
  return std::nullopt;
}

// Only validates: n and t are scratch, and the condition stays JSON that App::Evaluate reads again
// on each check, so a new kind of condition has to be added in both places. The first key found in
// the order below decides the kind, and OnlyKeys then refuses a second one: {"frame": 10, "time":
// 2} is taken as "frame" and rejected for "time".
Error CheckCondition(const gm::Json& c, const AutomationScript::Vocabulary& vocabulary) {
  using S = AutomationScript;
  if (!c.is_object() || c.empty()) return std::string("\"wait\" takes a condition object");
  int64_t n = 0;
  double t = 0;
  if (c.contains("frame")) {
    if (!ReadCount(c["frame"], 0, S::kMaxFrames, n))
      return "\"frame\" takes a frame count from 0 to " + std::to_string(S::kMaxFrames) + " (found " +
             Shown(c["frame"]) + ")";
    return OnlyKeys(c, {"frame"}, "the condition");
  }
  if (c.contains("time")) {
    if (!ReadSeconds(c["time"], 0, S::kMaxSeconds, t))
      return "\"time\" takes seconds from 0 to 86400 (found " + Shown(c["time"]) + ")";
    return OnlyKeys(c, {"time"}, "the condition");
  }
  for (const char* key : {"object", "pref"})
    if (c.contains(key)) {
      if (!c[key].is_string() || c[key].get_ref<const std::string&>().empty())
        return std::string("\"") + key + "\" takes a name";
      return OnlyKeys(c, {key}, "the condition");
    }
  if (c.contains("scene")) {
    if (!ReadCount(c["scene"], 0, S::kMaxScene, n))
      return "\"scene\" takes a build index from 0 to " + std::to_string(S::kMaxScene);
    return OnlyKeys(c, {"scene"}, "the condition");
  }
  for (const char* key : {"state", "car"})
    if (c.contains(key)) {
      const auto& fields = std::string(key) == "state" ? vocabulary.stateFields : vocabulary.carFields;
      if (!c[key].is_string())
        return std::string("\"") + key + "\" takes a field name (" + List(fields) + ")";
      const std::string& field = c[key].get_ref<const std::string&>();
      if (!Known(fields, field))
        return std::string("\"") + key + "\": no field '" + field + "' (" + List(fields) + ")";
      // App::Evaluate looks at "equals" first, so an "atLeast" next to it would have no effect.
      if (c.contains("equals") && c.contains("atLeast"))
        return std::string("a condition takes \"equals\" or \"atLeast\", not both");
      if (c.contains("atLeast") && (!c["atLeast"].is_number() || !std::isfinite(c["atLeast"].get<double>())))
        return std::string("\"atLeast\" takes a number");
      // "equals" may hold any JSON value, and with neither key App::Evaluate tests that the field
      // is neither null nor false.
      return OnlyKeys(c, {key, "equals", "atLeast"}, "the condition");
    }
  return "unknown condition " + Shown(c) + " (frame, time, object, scene, pref, state or car)";
}
}  // namespace

std::optional<std::string> AutomationScript::Load(const std::string& path, const Vocabulary& vocabulary,
                                                  AutomationScript& out) {
  std::string text, error;
  if (auto e = gm::FileReader::ReadLimited(path, kMaxFileBytes, text))
    return "cannot read script '" + path + "': " + *e;
  gm::Json json;
  if (!gm::JsonReader::Parse(text, json, error)) return "script '" + path + "' is " + error;
  // Made absolute first because a bare "run.json" has no parent path of its own. The folder must
  // be stored before Parse, which resolves screenshot names against it.
  std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
  out.folder_ = folder;
  if (auto e = Parse(json, vocabulary, out)) return "script '" + path + "': " + *e;
  out.folder_ = folder;
  return std::nullopt;
}

std::optional<std::string> AutomationScript::Parse(const gm::Json& json, const Vocabulary& vocabulary,
                                                   AutomationScript& out) {
  // Steps are cleared up front and gathered in a local vector, so out ends up with the complete
  // script or with no steps. An empty array is valid, and App then treats the run as having no
  // script.
  out.steps_.clear();
  if (!json.is_array()) return std::string("expected a JSON array of steps");
  std::vector<Step> steps;
  for (size_t i = 0; i < json.size(); ++i) {
    const gm::Json& s = json[i];
    if (!s.is_object() || s.empty()) return Where(i) + ": expected an object";
    Step step{};
    Error e;
    // The first key matched in this chain picks the kind. A step that mixes two kinds, such as
    // "down" with "up", is refused by OnlyKeys.
    if (s.contains("frames")) {
      step.kind = Step::Kind::Frames;
      if (!ReadCount(s["frames"], 0, kMaxFrames, step.frames))
        return Where(i) + ": \"frames\" takes an integer from 0 to " + std::to_string(kMaxFrames) +
               " (found " + Shown(s["frames"]) + ")";
      e = OnlyKeys(s, {"frames"}, "the step");
    } else if (s.contains("seconds")) {
      step.kind = Step::Kind::Seconds;
      if (!ReadSeconds(s["seconds"], 0, kMaxSeconds, step.seconds))
        return Where(i) + ": \"seconds\" takes a number from 0 to 86400 (found " + Shown(s["seconds"]) + ")";
      e = OnlyKeys(s, {"seconds"}, "the step");
    } else if (s.contains("down") || s.contains("move")) {
      const char* key = s.contains("down") ? "down" : "move";
      step.kind = s.contains("down") ? Step::Kind::Down : Step::Kind::Move;
      if (!ReadPoint(s[key], step.x, step.y))
        return Where(i) + ": \"" + key + "\" takes [x, y] in screen pixels (at most 1e6 either way)";
      step.hasPosition = true;
      e = OnlyKeys(s, {key}, "the step");
    } else if (s.contains("up")) {
      step.kind = Step::Kind::Up;
      // Null and true both mean a release without a position, for which App's hook uses the
      // current pointer position. False goes on to ReadPoint and is refused there.
      if (!s["up"].is_null() && !(s["up"].is_boolean() && s["up"].get<bool>())) {
        if (!ReadPoint(s["up"], step.x, step.y)) return Where(i) + ": \"up\" takes [x, y], true or null";
        step.hasPosition = true;
      }
      e = OnlyKeys(s, {"up"}, "the step");
    } else if (s.contains("click")) {
      if (!s["click"].is_string() || s["click"].get_ref<const std::string&>().empty())
        return Where(i) + ": \"click\" takes the name of an interface element";
      step.kind = Step::Kind::Click;
      step.name = s["click"].get<std::string>();
      e = OnlyKeys(s, {"click"}, "the step");
    } else if (s.contains("locate") || s.contains("print")) {
      const char* key = s.contains("locate") ? "locate" : "print";
      if (!s[key].is_string() || s[key].get_ref<const std::string&>().empty())
        return Where(i) + ": \"" + key + "\" takes " +
               (s.contains("locate") ? "the name of an interface element" : "a text");
      step.kind = s.contains("locate") ? Step::Kind::Locate : Step::Kind::Print;
      step.name = s[key].get<std::string>();
      // One line of output each: a text that breaks the line would break a reader of it.
      if (step.name.find_first_of("\r\n") != std::string::npos)
        return Where(i) + ": \"" + key + "\" takes one line";
      e = OnlyKeys(s, {key}, "the step");
    } else if (s.contains("screenshot")) {
      // A file of the script's own folder: a name without folders, ending in ".png".
      step.kind = Step::Kind::Screenshot;
      // A value that is not a string becomes an empty name, which fails the length test below and
      // gets the same message. That test also refuses a bare ".png", which is exactly 4 characters
      // long.
      const std::string name =
          s["screenshot"].is_string() ? s["screenshot"].get<std::string>() : std::string();
      std::optional<std::filesystem::path> file =
          name.size() > 4 && name.ends_with(".png") && name.find('/') == std::string::npos
              ? gm::SafePath::Join(out.folder_, name)
              : std::nullopt;
      if (!file) return Where(i) + ": \"screenshot\" takes a file name ending in .png, without folders";
      // The joined path is stored, so Run needs no knowledge of the script's folder.
      step.name = file->string();
      e = OnlyKeys(s, {"screenshot"}, "the step");
    } else if (s.contains("wait")) {
      step.kind = Step::Kind::Wait;
      if (auto c = CheckCondition(s["wait"], vocabulary)) return Where(i) + ": " + *c;
      step.condition = s["wait"];
      if (s.contains("timeout") && !ReadSeconds(s["timeout"], 0, kMaxSeconds, step.timeout))
        return Where(i) + ": \"timeout\" takes seconds from 0 to 86400 (found " + Shown(s["timeout"]) + ")";
      // The range check above lets 0 through, so 0 is caught here with its own message. Without a
      // "timeout" key the value is the one Step starts with.
      if (step.timeout <= 0) return Where(i) + ": \"timeout\" must be more than 0 seconds";
      e = OnlyKeys(s, {"wait", "timeout"}, "the step");
    } else {
      // begin() is valid because empty objects were turned away at the top of the loop.
      return Where(i) + ": unknown step \"" + s.begin().key() + "\"";
    }
    if (e) return Where(i) + ": " + *e;
    steps.push_back(std::move(step));
  }
  out.steps_ = std::move(steps);
  return std::nullopt;
}

// Stops at the first step that fails; the effects of earlier steps remain. Only Frames, Seconds
// and Wait advance the game, so a Down directly followed by an Up has no frame in between. The
// step, frameSeconds, down, move, up and evaluate hooks must be set. A missing click, locate or
// screenshot hook fails its step, and a missing print hook just drops the line.
std::optional<std::string> AutomationScript::Run(const Hooks& h) const {
  for (size_t i = 0; i < steps_.size(); ++i) {
    const Step& s = steps_[i];
    switch (s.kind) {
      case Step::Kind::Frames:
        for (int64_t f = 0; f < s.frames; ++f) h.step();
        break;
      case Step::Kind::Seconds: {
        // Frames until their lengths add up to the time; never more frames than a "frames" step may ask,
        // however short a frame is.
        double passed = 0;
        // Time is rounded up to whole frames: at 60 frames per second, 0.5 s takes 30 frames and
        // 0.02 s takes 2. The 1e-9 absorbs rounding in the sum, which could otherwise cost an
        // extra frame.
        for (int64_t f = 0; f < kMaxFrames && passed < s.seconds - 1e-9; ++f) {
          h.step();
          // Asked after the step, because in a window the hook returns the length of the frame
          // just run.
          passed += h.frameSeconds();
        }
        break;
      }
      case Step::Kind::Down:
        h.down(s.x, s.y);
        break;
      case Step::Kind::Move:
        h.move(s.x, s.y);
        break;
      case Step::Kind::Up:
        h.up(s.hasPosition ? std::optional<std::pair<float, float>>({s.x, s.y}) : std::nullopt);
        break;
      case Step::Kind::Click:
        if (!h.click || !h.click(s.name))
          return Where(i) + ": no active interface element named '" + s.name + "'";
        break;
      case Step::Kind::Locate: {
        std::optional<Hooks::Box> box = h.locate ? h.locate(s.name) : std::nullopt;
        if (!box) return Where(i) + ": no active interface element named '" + s.name + "'";
        char line[96];
        // Prints whole pixels, with the name joined on outside the fixed buffer so its length does
        // not matter. App's hook gives the centre of the element with y counted from the top: on a
        // screen 1920 high, a box at y 100 with height 80 is reported at 1920 - 140 = 1780.
        std::snprintf(line, sizeof line, " %.0f %.0f %.0f %.0f", box->x, box->y, box->width, box->height);
        if (h.print) h.print("locate " + s.name + line);
        break;
      }
      case Step::Kind::Print:
        if (h.print) h.print(s.name);
        break;
      case Step::Kind::Screenshot:
        if (!h.screenshot || !h.screenshot(s.name))
          return Where(i) + ": cannot write screenshot '" + s.name + "'";
        break;
      case Step::Kind::Wait: {
        double waited = 0;
        // The condition is checked before the first frame, so one that already holds costs no
        // time, and again before giving up, so one met on the last frame still counts. With a
        // time-out of 0.05 s at 60 frames per second this makes 3 frames and 4 checks.
        for (;;) {
          bool met = false;
          // An error means the condition cannot be evaluated, so the script ends at once instead
          // of waiting for the time-out.
          if (auto e = h.evaluate(s.condition, met)) return Where(i) + ": " + *e;
          if (met) break;
          if (waited >= s.timeout - 1e-9)
            return Where(i) + ": timed out after " + std::to_string(s.timeout) + " s waiting for " +
                   s.condition.dump();
          h.step();
          waited += h.frameSeconds();
        }
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace gearmend_app
