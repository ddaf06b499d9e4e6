/*
 * Loads the packed reminders once and shares them for the life of the process. Packed reads and
 * parses the file, then FromJson passes each entry to Read. An entry that Read rejects comes back
 * null, so it is dropped from the list or leaves its single slot empty.
 */
#include "game/notifications/Reminders.h"

#include <climits>
#include <mutex>

#include "game/notifications/NotificationData.h"
#include "platform/core/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/files/FileReader.h"
#include "platform/json/JsonReader.h"

namespace Gearmend {

namespace {

// A missing key or a value of another type gives an empty text, without a log.
std::string Text(const gm::Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Writes to out only on success. The range is checked in 64 bits before narrowing, so 3000000000
// is refused instead of turning into some other int.
bool Int(const gm::Json& o, const char* key, int& out) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return false;
  auto v = it->get<int64_t>();
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// needTime: a standing reminder carries its own time; the daily car's comes from the car.
std::shared_ptr<NotificationData> Read(const gm::Json& o, const std::string& where, bool needTime) {
  auto d = std::make_shared<NotificationData>();
  // Stays 0 for the daily car, whose entry is not asked for a time; Send ignores such a reminder
  // until a time is set.
  int time = 0;
  if (!o.is_object() || !Int(o, "ID", d->ID) || (needTime && !Int(o, "time", time))) {
    gm::Console::Error("Reminders: " + where + " needs an integer ID" + (needTime ? " and time" : "") +
                       "; left out");
    return nullptr;
  }
  d->title = Text(o, "title");
  d->text = Text(o, "text");
  d->smallIconID = Text(o, "smallIconID");
  d->largeIconID = Text(o, "largeIconID");
  d->time = IntReference(time);
  auto rel = o.find("isTimeRelative");
  // A missing or non-boolean value counts as relative; only an explicit false makes the time an
  // hour of the day.
  d->isTimeRelative = rel == o.end() || !rel->is_boolean() || rel->get<bool>();
  return d;
}

}  // namespace

Reminders Reminders::FromJson(const gm::Json& doc) {
  Reminders r;
  if (!doc.is_object()) return r;
  if (auto it = doc.find("reminders"); it != doc.end() && it->is_array())
    for (size_t i = 0; i < it->size(); ++i)
      if (auto d = Read((*it)[i], "reminders[" + std::to_string(i) + "]", true)) r.standing.push_back(d);
  if (auto it = doc.find("dailyCar"); it != doc.end()) r.dailyCar = Read(*it, "dailyCar", false);
  if (auto it = doc.find("dailyQuests"); it != doc.end()) r.dailyQuests = Read(*it, "dailyQuests", true);
  return r;
}

const Reminders& Reminders::Packed() {
  static Reminders packed;
  static std::once_flag once;
  // Threads that arrive during the first load wait here until it is finished.
  std::call_once(once, [] {
    std::string text, error;
    gm::Json doc;
    auto path = gm::AppFolders::Assets() / PackedPath;
    if (auto failed = gm::FileReader::ReadLimited(path, 1 << 20, text))
      gm::Console::Error("Reminders: " + path.string() + ": " + *failed);
    else if (!gm::JsonReader::Parse(text, doc, error))
      gm::Console::Error("Reminders: " + path.string() + ": " + error);
    // After a failed read doc is still null, not an object, so FromJson returns an empty set.
    packed = FromJson(doc);
  });
  return packed;
}

}  // namespace Gearmend
