#pragma once
#include <optional>
#include <string>

#include "app/gearmend/AppOptions.h"
#include "app/gearmend/AutomationScript.h"
#include "platform/json/Json.h"

namespace gm {
class Engine;
}

namespace gearmend_app {

// One run of the game: headless (fixed step, scripts, reports) or in a window.
class App {
 public:
  explicit App(AppOptions options) : options_(std::move(options)) {}

  // Returns the process exit code: 0 on success, 2 for bad input or a failed wait, 1 for a failed run.
  int Run();

  // The report of the current engine (also used by scripts' conditions and tests).
  static gm::Json BuildReport();
  // Evaluates a wait condition; returns an error for a malformed one.
  static std::optional<std::string> Evaluate(const gm::Json& condition, bool& met);

 private:
  std::optional<std::string> Validate();
  int WriteOutputs();
  static void FetchRemoteValuesWhenReady();
  void NoticeUnsavedProgress();

  AppOptions options_;
  AutomationScript script_;
  bool noticeShown_ = false;
};

}  // namespace gearmend_app
