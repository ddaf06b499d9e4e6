#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace Tarnwick {

// The stored form of the unsent impression records: one JSON array of objects. Reading never fails: text
// that is not such an array yields no records, entries that are not objects are skipped, and the reader says
// what it left out so the caller can keep the raw text aside.
class ImpressionQueue {
 public:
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
};

}  // namespace Tarnwick
