/*
 * Converts impression records between JSON objects and text, and sequence numbers to storage keys
 * and back. Parse and Serialize handle a whole array, the Record methods a single entry. Nothing
 * is stored here, and bad input is reported through the result.
 */
#include "kit/plinth/ImpressionQueue.h"

#include <charconv>
#include <cstdio>

#include "platform/json/JsonReader.h"

namespace Tarnwick {

ImpressionQueue::Read ImpressionQueue::Parse(std::string_view text) {
  Read read;
  gm::Json document;
  std::string error;
  if (!gm::JsonReader::Parse(text, document, error)) {
    read.problem = error;
    return read;
  }
  if (!document.is_array()) {
    read.problem = std::string("not a JSON array but ") + document.type_name();
    return read;
  }
  for (gm::Json& entry : document) {
    if (entry.is_object())
      read.records.push_back(std::move(entry));
    else
      ++read.skipped;
  }
  // A problem here does not mean failure: with one number among three entries, two records are
  // returned along with "1 of 3 entries are not objects".
  if (read.skipped)
    read.problem =
        std::to_string(read.skipped) + " of " + std::to_string(document.size()) + " entries are not objects";
  return read;
}

std::string ImpressionQueue::Serialize(const std::vector<gm::Json>& records) {
  gm::Json array = gm::Json::array();
  for (const gm::Json& r : records) array.push_back(r);
  // The replace handler substitutes invalid UTF-8, where the default would throw.
  return array.dump(-1, ' ', false, gm::Json::error_handler_t::replace);
}

std::string ImpressionQueue::SerializeRecord(const gm::Json& record) {
  return record.dump(-1, ' ', false, gm::Json::error_handler_t::replace);
}

std::optional<gm::Json> ImpressionQueue::ParseRecord(std::string_view text) {
  gm::Json record;
  std::string error;
  if (!gm::JsonReader::Parse(text, record, error) || !record.is_object()) return std::nullopt;
  return record;
}

std::string ImpressionQueue::RecordKey(uint64_t sequence) {
  // The largest 64-bit value has 20 digits, plus one place for the terminator. Zero padding makes
  // text order match number order, so 9 sorts before 10.
  char digits[21];
  std::snprintf(digits, sizeof digits, "%020llu", static_cast<unsigned long long>(sequence));
  return std::string(RecordPrefix) + digits;
}

std::optional<uint64_t> ImpressionQueue::RecordSequence(std::string_view key) {
  // The length must match exactly, so an unpadded number is refused.
  if (key.size() != RecordPrefix.size() + 20 || key.substr(0, RecordPrefix.size()) != RecordPrefix)
    return std::nullopt;
  std::string_view digits = key.substr(RecordPrefix.size());
  uint64_t sequence = 0;
  auto result = std::from_chars(digits.data(), digits.data() + digits.size(), sequence);
  // Twenty nines have the right length but overflow 64 bits, and a stray letter stops the parse
  // early; both give nullopt.
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
  return sequence;
}

}  // namespace Tarnwick
