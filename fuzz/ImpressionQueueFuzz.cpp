// The stored impression queue as a hand edit, a damaged file or an older build may leave it, on arbitrary
// bytes: read without a crash, every kept record an object, the refusal or the skipped entries said, and
// what is kept writes back as text that reads the same. The same bytes as one record entry and as a key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/plinth/ImpressionQueue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Tarnwick::ImpressionQueue::Read read = Tarnwick::ImpressionQueue::Parse(text);
  for (const auto& r : read.records)
    if (!r.is_object()) __builtin_trap();
  if ((read.skipped > 0) != !read.problem.empty() && !read.records.empty()) __builtin_trap();
  if (read.records.empty() && read.skipped == 0 && read.problem.empty() && text.find('[') == std::string::npos)
    __builtin_trap();  // only an array (even an empty one) is taken without a word
  const std::string again = Tarnwick::ImpressionQueue::Serialize(read.records);
  Tarnwick::ImpressionQueue::Read back = Tarnwick::ImpressionQueue::Parse(again);
  if (!back.problem.empty() || back.records.size() != read.records.size()) __builtin_trap();
  if (auto record = Tarnwick::ImpressionQueue::ParseRecord(text)) {
    if (!record->is_object()) __builtin_trap();
    auto again = Tarnwick::ImpressionQueue::ParseRecord(Tarnwick::ImpressionQueue::SerializeRecord(*record));
    if (!again || again->size() != record->size()) __builtin_trap();
  }
  if (auto sequence = Tarnwick::ImpressionQueue::RecordSequence(text))
    if (Tarnwick::ImpressionQueue::RecordKey(*sequence) != text) __builtin_trap();
  return 0;
}
