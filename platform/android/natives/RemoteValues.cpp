/*
 * Turns a JSON text into a list of key and value strings, or refuses it whole with a reason.
 * Entries collect in a local list and move to out only at the end, so a refusal leaves out empty.
 */
#include "platform/android/natives/RemoteValues.h"

#include "platform/json/Json.h"

namespace gm::android {

bool RemoteValues::Parse(std::string_view text, Entries& out, std::string& why) {
  out.clear();
  if (text.size() > kMaxBytes) {
    why = "the document is larger than " + std::to_string(kMaxBytes) + " bytes";
    return false;
  }
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    why = "the answer is not JSON";
    return false;
  }
  if (!json.is_object()) {
    why = "the answer is not a JSON object of key to value";
    return false;
  }
  Entries entries;
  entries.reserve(json.size());
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.key().empty()) {
      why = "a key is empty";
      return false;
    }
    const Json& v = it.value();
    // A string is taken with get, since dump would keep its quotes; through dump, 60 becomes the
    // text 60 and true the text true.
    if (v.is_string())
      entries.emplace_back(it.key(), v.get<std::string>());
    else if (v.is_number() || v.is_boolean())
      entries.emplace_back(it.key(), v.dump());
    else {
      why = "the value of '" + it.key() + "' is not a string";
      return false;
    }
  }
  out = std::move(entries);
  return true;
}

}  // namespace gm::android
