#include "kit/plinth/ImpressionQueue.h"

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
  if (read.skipped)
    read.problem =
        std::to_string(read.skipped) + " of " + std::to_string(document.size()) + " entries are not objects";
  return read;
}

std::string ImpressionQueue::Serialize(const std::vector<gm::Json>& records) {
  gm::Json array = gm::Json::array();
  for (const gm::Json& r : records) array.push_back(r);
  return array.dump(-1, ' ', false, gm::Json::error_handler_t::replace);
}

std::string ImpressionQueue::SerializeRecord(const gm::Json& record) {
  return record.dump(-1, ' ', false, gm::Json::error_handler_t::replace);
}

}  // namespace Tarnwick
