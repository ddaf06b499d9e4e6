#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace gearmend_app {

// A list of automation steps read from a JSON array (format and limits in docs/automation.md). Every step,
// value and condition is checked when the script is read, before the first frame runs.
class AutomationScript {
 public:
  // Limits of what a script may ask; anything beyond is refused when it is read.
  static constexpr size_t kMaxFileBytes = 1 << 20;
  static constexpr int64_t kMaxFrames = 100'000'000;  // a "frames" step, and the "frame" a wait reaches
  static constexpr double kMaxSeconds = 86'400;       // a "seconds" step, a wait's "timeout" and "time"
  static constexpr double kMaxCoordinate = 1e6;       // screen pixels, either sign
  static constexpr int kMaxScene = 10'000;            // build indices

  struct Step {
    enum class Kind { Frames, Seconds, Down, Move, Up, Click, Wait, Screenshot, Locate, Print } kind;
    int64_t frames = 0;
    double seconds = 0;
    float x = 0, y = 0;
    bool hasPosition = false;
    std::string name;     // click or locate target, the screenshot's file beside the script, or the text
    gm::Json condition;   // wait condition, checked against the vocabulary
    double timeout = 10;  // seconds of simulated time
  };

  // The field names "state" and "car" conditions may ask for.
  struct Vocabulary {
    std::vector<std::string> stateFields;
    std::vector<std::string> carFields;
  };

  // What the script needs from the running app.
  struct Hooks {
    std::function<void()> step;                                                  // run one frame
    std::function<double()> frameSeconds;                                        // the duration of one frame
    std::function<bool(const std::string&)> click;                               // false when no such element
    std::function<std::optional<std::string>(const gm::Json&, bool&)> evaluate;  // error, or sets the result
    // frameSeconds is asked after each frame: the fixed step headless, the frame's real length in the window.
    std::function<void(float, float)> down, move;
    // Writes the screen as it stands as PNG; false when it cannot be written.
    std::function<bool(const std::string&)> screenshot;
    std::function<void(std::optional<std::pair<float, float>>)> up;
    // The rectangle of an active element by name, in screen pixels from the top left of the picture;
    // nothing when there is none.
    struct Box {
      float x, y, width, height;  // the centre, and the size
    };
    std::function<std::optional<Box>(const std::string&)> locate;
    std::function<void(const std::string&)> print;  // a line on the standard output, flushed at once
  };

  // Reads and checks a file (a small regular file only); returns an error naming the cause.
  static std::optional<std::string> Load(const std::string& path, const Vocabulary& vocabulary,
                                         AutomationScript& out);
  static std::optional<std::string> Parse(const gm::Json& json, const Vocabulary& vocabulary,
                                          AutomationScript& out);

  // Runs every step; returns an error when a wait times out or a click finds nothing.
  std::optional<std::string> Run(const Hooks& hooks) const;

  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
  // Where screenshot steps write: the script file's folder (the working folder for a parsed script).
  std::filesystem::path folder_ = ".";
};

}  // namespace gearmend_app
