// The automation script reader on arbitrary text: every accepted script holds only values within the limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/gearmend/AutomationScript.h"
#include "platform/json/JsonReader.h"

using gearmend_app::AutomationScript;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const AutomationScript::Vocabulary fields{{"coins", "stage"}, {"precision"}};
  gm::Json json;
  std::string error;
  if (!gm::JsonReader::Parse(std::string_view(reinterpret_cast<const char*>(data), size), json, error)) return 0;
  AutomationScript script;
  if (AutomationScript::Parse(json, fields, script)) {
    if (!script.steps().empty()) __builtin_trap();  // nothing of a refused script is kept
    return 0;
  }
  for (const auto& s : script.steps()) {
    bool ok = s.frames >= 0 && s.frames <= AutomationScript::kMaxFrames && s.seconds >= 0 &&
              s.seconds <= AutomationScript::kMaxSeconds && s.timeout > 0 &&
              s.timeout <= AutomationScript::kMaxSeconds;
    if (!ok) __builtin_trap();
  }
  return 0;
}
