#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Json.h"

namespace gearmend_app {

// A list of automation steps read from a JSON array (format in docs/automation.md).
class AutomationScript {
 public:
  struct Step {
    enum class Kind { Frames, Seconds, Down, Move, Up, Click, Wait } kind;
    double amount = 0;  // frames or seconds
    float x = 0, y = 0;
    bool hasPosition = false;
    std::string name;     // click target
    gm::Json condition;   // wait condition
    double timeout = 10;  // seconds of simulated time
  };

  // What the script needs from the running app.
  struct Hooks {
    std::function<void()> step;                                                  // run one frame
    std::function<double()> frameSeconds;                                        // the duration of one frame
    std::function<bool(const std::string&)> click;                               // false when no such element
    std::function<std::optional<std::string>(const gm::Json&, bool&)> evaluate;  // error, or sets the result
    std::function<void(float, float)> down, move;
    std::function<void(std::optional<std::pair<float, float>>)> up;
  };

  // Reads and validates a file; returns an error naming the cause.
  static std::optional<std::string> Load(const std::string& path, AutomationScript& out);
  static std::optional<std::string> Parse(const gm::Json& json, AutomationScript& out);

  // Runs every step; returns an error when a wait times out or a click finds nothing.
  std::optional<std::string> Run(const Hooks& hooks) const;

  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

}  // namespace gearmend_app
