// The daily content's stored values as an older build, another locale or a hand edit may leave them: the
// last day's date-time and the selected quest indexes. Every text reads as a valid date or as none, a date
// read writes back to ISO text that reads as the same moment, and the indexes are in range, unique and at
// most three.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

#include "game/daily/DailyQuests.h"
#include "game/daily/Quest.h"
#include "platform/core/Console.h"
#include "platform/core/LocalDateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    gm::Console::SetEcho(false);
    return true;
  }();
  (void)quiet;
  FuzzedDataProvider in(data, size);
  const int catalogue = in.ConsumeIntegralInRange<int>(0, 64);
  const std::string date = in.ConsumeRandomLengthString(96);
  const std::string indexes = in.ConsumeBytesAsString(in.remaining_bytes());

  if (auto v = gm::LocalDateTime::ParseStored(date, "fuzz")) {
    if (!v->Valid()) __builtin_trap();
    auto back = gm::LocalDateTime::ParseIso(v->ToIso());
    if (!back || back->year != v->year || back->month != v->month || back->day != v->day ||
        back->hour != v->hour || back->minute != v->minute || back->second != v->second)
      __builtin_trap();
    if (v->DayOfYear() < 1 || v->DayOfYear() > 366) __builtin_trap();
  }
  (void)Gearmend::ParseStoredBool(date, false);

  const auto picked = Gearmend::DailyQuests::ParseIndexes(indexes, catalogue, 3);
  if (picked.size() > 3) __builtin_trap();
  for (size_t i = 0; i < picked.size(); ++i) {
    if (picked[i] < 0 || picked[i] >= catalogue) __builtin_trap();
    if (std::count(picked.begin(), picked.end(), picked[i]) != 1) __builtin_trap();
  }
  return 0;
}
