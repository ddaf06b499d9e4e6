#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace Tarnwick {

// The stored forms of the unsent impression records. Each record is one entry of its own, keyed by
// RecordPrefix and its sequence number (fixed width, so the store's key order is the queue's order), so a
// change writes or deletes one entry. Older builds kept the whole queue as one JSON array of objects under
// one key; Parse reads that form. Reading never fails: text that is not such an array yields no records,
// entries that are not objects are skipped, and the reader says what it left out so the caller can keep the
// raw text aside.
class ImpressionQueue {
 public:
  static constexpr std::string_view RecordPrefix = "MP_IMP_LIST.";

  struct Read {
    std::vector<gm::Json> records;  // each a JSON object
    size_t skipped = 0;             // entries left out (not objects)
    std::string problem;            // empty when the whole text was taken
  };

  static Read Parse(std::string_view text);
  // The array text; bytes that are not UTF-8 are replaced, so a record from the SDK never stops a write.
  static std::string Serialize(const std::vector<gm::Json>& records);
  // One record as a JSON object text, replacing bytes that are not UTF-8.
  static std::string SerializeRecord(const gm::Json& record);
  // One stored record: a JSON object, or nothing.
  static std::optional<gm::Json> ParseRecord(std::string_view text);
  // RecordPrefix and sequence as 20 digits; the sequence of such a key, or nothing for any other key.
  static std::string RecordKey(uint64_t sequence);
  static std::optional<uint64_t> RecordSequence(std::string_view key);
};

}  // namespace Tarnwick
