/*
 * Moves notifications from a pending list to a delivered list once the wall clock reaches their
 * fire time, and mirrors both lists and the channels in a JSON file. The constructor loads the
 * file with Parse and delivers overdue entries without a toast. After that, Send and OnUpdate call
 * Deliver, which also shows a toast. Deliver relies on the pending list being sorted by fire time,
 * so code that adds to the list sorts it again. Changes to the state go through Save, which writes
 * what Print produces.
 */
#include "platform/sdk/LocalNotifications.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/files/FileReader.h"
#include "platform/files/FileWriter.h"
#include "platform/json/Json.h"
#include "platform/json/JsonReader.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace gm {

namespace {

// One mebibyte (1,048,576 bytes) is the limit handed to the reader. If the read is reported as
// failed, the service starts with an empty state.
constexpr size_t kMaxStoreBytes = 1 << 20;
constexpr int kToastOrder = 31000;  // over the game, under a full-screen ad

// Rounds down to whole seconds, the unit of fire times: 12:00:05.9 counts as 12:00:05, so an entry
// for 12:00:06 is not due yet.
LocalNotifications::TimePoint Now() {
  return std::chrono::floor<std::chrono::seconds>(WallClock::Now());
}

Json ChannelJson(const LocalNotifications::Channel& c) {
  return {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}};
}

// The fire time is written as whole seconds since the Unix epoch. The keys must match those
// ReadEntry looks up, or saved entries are dropped at the next start.
Json EntryJson(const LocalNotifications::Entry& e) {
  const auto& n = e.notification;
  return {{"id", e.id},
          {"channel", e.channel},
          {"title", n.title},
          {"text", n.text},
          {"small_icon", n.smallIcon},
          {"large_icon", n.largeIcon},
          {"fire_time", n.fireTime.time_since_epoch().count()}};
}

// Gives null both for a missing key and for a value of another type, so callers need one test. The
// pointer leads into the given object and must not outlive it.
const Json* Member(const Json& o, const char* key, bool (Json::*is)() const) {
  auto it = o.find(key);
  return it != o.end() && ((*it).*is)() ? &*it : nullptr;
}

// A missing or non-string text reads as empty, so it does not cost the whole entry.
std::string TextOf(const Json& o, const char* key) {
  const Json* v = Member(o, key, &Json::is_string);
  return v ? v->get<std::string>() : std::string();
}

// Id, channel and fire time are required, the texts are optional. The entry is filled only after
// every check has passed, so a refused one is left untouched.
bool ReadEntry(const Json& j, LocalNotifications::Entry& e) {
  if (!j.is_object()) return false;
  const Json* id = Member(j, "id", &Json::is_number_integer);
  const Json* channel = Member(j, "channel", &Json::is_string);
  const Json* fire = Member(j, "fire_time", &Json::is_number_integer);
  if (!id || !channel || !fire) return false;
  // Ids are the device's 32-bit integers; fire times stay within what the calendar can name.
  constexpr int64_t kMaxSeconds = int64_t{253402300799};  // 9999-12-31T23:59:59Z
  // An unsigned value above INT64_MAX would wrap when converted: 18446744073709551615 would become
  // -1 and pass as an id. Pinned to INT64_MAX, it fails the range check below.
  int64_t idValue =
      id->is_number_unsigned() && id->get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : id->get<int64_t>();
  // The same guard for the time: INT64_MAX lies above kMaxSeconds, so a huge value is refused
  // instead of wrapping.
  int64_t seconds = fire->is_number_unsigned() && fire->get<uint64_t>() > uint64_t(INT64_MAX)
                        ? INT64_MAX
                        : fire->get<int64_t>();
  if (idValue < std::numeric_limits<int>::min() || idValue > std::numeric_limits<int>::max()) return false;
  if (seconds < 0 || seconds > kMaxSeconds) return false;
  e.id = static_cast<int>(idValue);
  e.channel = channel->get<std::string>();
  e.notification.title = TextOf(j, "title");
  e.notification.text = TextOf(j, "text");
  e.notification.smallIcon = TextOf(j, "small_icon");
  e.notification.largeIcon = TextOf(j, "large_icon");
  e.notification.fireTime = LocalNotifications::TimePoint(std::chrono::seconds(seconds));
  return true;
}

// The sort is stable, so entries with equal fire times keep the order in which they were
// scheduled.
void SortByFireTime(std::vector<LocalNotifications::Entry>& v) {
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
    return a.notification.fireTime < b.notification.fireTime;
  });
}

}  // namespace

LocalNotifications& LocalNotifications::Get() {
  return Engine::Current()->System<LocalNotifications>();
}

// Permission and toast length are read from the settings once, here; this object does not look at
// them again.
LocalNotifications::LocalNotifications()
    : file_(AppFolders::Persistent() / kStoreFile),
      permission_(Settings::Bool("notifications.permission_granted", true)),
      toastSeconds_(Settings::Number("notifications.toast_s", 4)) {
  std::string text;
  std::error_code ec;
  // The error_code form does not throw. If the check itself fails, the file counts as absent and
  // the state stays empty.
  if (std::filesystem::exists(file_, ec)) {
    std::string error;
    if (auto failed = FileReader::ReadLimited(file_, kMaxStoreBytes, text)) {
      Console::Warning("Local notifications: the store " + file_.string() + " cannot be read (" + *failed +
                       "); starting empty");
    } else if (!Parse(text, state_, error)) {
      Console::Warning("Local notifications: the store " + file_.string() + " is not valid (" + error +
                       "); starting empty");
      state_ = State{};
    } else if (!error.empty()) {
      // Parse succeeded but left out some entries; the rest of the store is in use.
      Console::Warning("Local notifications: " + error);
    }
  }
  // What came due while the game was not running went to the tray then.
  Deliver(Now(), false);
}

// Updates the channel with this id in place or appends a new one. Registering an identical channel
// again causes no write.
void LocalNotifications::RegisterChannel(const Channel& channel) {
  auto it = std::find_if(state_.channels.begin(), state_.channels.end(),
                         [&](const Channel& c) { return c.id == channel.id; });
  if (it != state_.channels.end()) {
    if (*it == channel) return;
    *it = channel;
  } else {
    state_.channels.push_back(channel);
  }
  Save();
}

// Both refusals come before any change, so a failed call leaves an earlier notification with the
// same id as it was.
bool LocalNotifications::Send(const Notification& notification, int id, const std::string& channel) {
  if (!permission_) {
    Console::Warning("Local notifications: no permission to post notifications; " + std::to_string(id) +
                     " is not scheduled");
    return false;
  }
  if (std::none_of(state_.channels.begin(), state_.channels.end(),
                   [&](const Channel& c) { return c.id == channel; })) {
    Console::Warning("Local notifications: channel '" + channel + "' is not registered; " +
                     std::to_string(id) + " is not scheduled");
    return false;
  }
  // The same id replaces what was scheduled or shown under it.
  auto sameId = [id](const Entry& e) { return e.id == id; };
  std::erase_if(state_.pending, sameId);
  std::erase_if(state_.delivered, sameId);
  state_.pending.push_back(Entry{id, channel, notification});
  // The new entry was appended at the end. Deliver stops at the first entry that is not due, so an
  // unsorted list would hold back later ones.
  SortByFireTime(state_.pending);
  Save();
  // A fire time that has already come is delivered inside this call, so the status may be
  // Delivered by the time it returns true.
  Deliver(Now(), true);
  return true;
}

// Channels stay registered, and a toast already on screen stays until its own time runs out.
void LocalNotifications::CancelAll() {
  if (state_.pending.empty() && state_.delivered.empty()) return;
  state_.pending.clear();
  state_.delivered.clear();
  Save();
}

// Unknown covers ids that were never sent, were cancelled, or have been pushed out of the full
// tray.
LocalNotifications::Status LocalNotifications::CheckScheduleStatus(int id) const {
  auto sameId = [id](const Entry& e) { return e.id == id; };
  if (std::any_of(state_.pending.begin(), state_.pending.end(), sameId)) return Status::Scheduled;
  if (std::any_of(state_.delivered.begin(), state_.delivered.end(), sameId)) return Status::Delivered;
  return Status::Unknown;
}

// Delivery comes first, so a toast shown in this update has its new end time before the expiry
// test. The test uses unscaled time.
void LocalNotifications::OnUpdate() {
  Deliver(Now(), true);
  if (toast_ && Time::Current().unscaledTime >= toastUntil_) {
    SceneObject::Destroy(toast_.Get());
    toast_ = Ref<SceneObject>();
  }
}

// Takes the due entries off the front of the sorted list. With fire times 10, 20 and 30 and now at
// 20, the count is 2 and only 30 stays pending.
void LocalNotifications::Deliver(TimePoint now, bool running) {
  size_t due = 0;
  while (due < state_.pending.size() && state_.pending[due].notification.fireTime <= now) ++due;
  if (due == 0) return;
  // The due entries are copied out before the erase, which would invalidate references to them;
  // the toast below also needs the last one.
  std::vector<Entry> fired(state_.pending.begin(), state_.pending.begin() + static_cast<std::ptrdiff_t>(due));
  state_.pending.erase(state_.pending.begin(), state_.pending.begin() + static_cast<std::ptrdiff_t>(due));
  for (Entry& e : fired) {
    Console::Info("Local notifications: delivered " + std::to_string(e.id) + " \"" + e.notification.title +
                  "\"");
    state_.delivered.push_back(e);
  }
  // Trims from the front, where the oldest are: 30 kept plus 5 fired make 35, so the first 3 go
  // and 32 remain.
  if (state_.delivered.size() > kTrayLimit)
    state_.delivered.erase(state_.delivered.begin(),
                           state_.delivered.end() - static_cast<std::ptrdiff_t>(kTrayLimit));
  Save();
  // Several entries due together give one toast, for the one with the latest fire time.
  if (running && Engine::Current()) ShowToast(fired.back());
}

void LocalNotifications::Save() {
  // Channels alone are registered again at every start: the file appears with the first notification.
  std::error_code ec;
  // Once the file exists, even an empty state is written; otherwise cancelled notifications would
  // return at the next start.
  if (state_.pending.empty() && state_.delivered.empty() && !std::filesystem::exists(file_, ec)) return;
  std::string text = Print(state_);
  int err = FileWriter::WriteAtomically(file_, text.data(), text.size());
  // Here stored_ still holds the result of the previous write, so a run of failures warns only at
  // the first. It must be updated after this test.
  if (err != 0 && stored_)
    Console::Warning("Local notifications: the store " + file_.string() + " cannot be written (" +
                     std::strerror(err) + "); scheduled notifications will not outlive this run");
  stored_ = err == 0;
}

// At most one toast is tracked, so a new one replaces the one on screen.
void LocalNotifications::ShowToast(const Entry& entry) {
  if (toast_) SceneObject::Destroy(toast_.Get());
  RectTransform& root = RectTransform::Create(kToastObject);
  auto* canvas = root.sceneObject().AddComponent<Canvas>();
  canvas->SetReferenceResolution({1080, 1920});
  canvas->SetSortingOrder(kToastOrder);
  SceneManager::KeepAcrossLoads(&root.sceneObject());
  // A banner across the top that lets touches through, as a heads-up notification over a game does.
  RectTransform& card = RectTransform::Create("LocalNotificationToastCard", &root);
  card.SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-80, 220});
  auto* back = card.sceneObject().AddComponent<Image>();
  back->SetColor(Color(0.96f, 0.97f, 0.99f, 0.97f));
  back->SetRaycastTarget(false);
  // Each label covers a band of the card given by its anchors: the title 0.5 to 0.95, the text
  // 0.05 to 0.5. Labels ignore raycasts too, or they would catch the touches the card lets
  // through.
  auto label = [&card](const char* name, const std::string& text, float size, Vector2 min, Vector2 max,
                       Color color) {
    RectTransform& r = RectTransform::Create(name, &card);
    r.SetAnchors(min, max);
    r.SetOffsets({40, 0}, {-40, 0});
    auto* l = r.sceneObject().AddComponent<Label>();
    l->SetText(text);
    l->SetFontSize(size);
    l->SetColor(color);
    l->SetAlignment(TextAnchor::MiddleLeft);
    l->SetRaycastTarget(false);
  };
  label(kToastTitle, entry.notification.title, 52, {0, 0.5f}, {1, 0.95f}, Color(0.08f, 0.1f, 0.16f, 1));
  label(kToastText, entry.notification.text, 40, {0, 0.05f}, {1, 0.5f}, Color(0.25f, 0.28f, 0.36f, 1));
  toast_ = Ref<SceneObject>(&root.sceneObject());
  // With the default of 4 seconds, a toast shown at 10.0 goes at the first update at or after
  // 14.0.
  toastUntil_ = Time::Current().unscaledTime + toastSeconds_;
}

std::string LocalNotifications::Print(const State& state) {
  Json channels = Json::array(), pending = Json::array(), delivered = Json::array();
  for (const Channel& c : state.channels) channels.push_back(ChannelJson(c));
  for (const Entry& e : state.pending) pending.push_back(EntryJson(e));
  for (const Entry& e : state.delivered) delivered.push_back(EntryJson(e));
  Json doc = {{"version", 1}, {"channels", channels}, {"pending", pending}, {"delivered", delivered}};
  return doc.dump(2) + "\n";
}

// There are three outcomes: false with a reason when the text is no store, true with an empty
// error when all was read, and true with a count in error when entries were dropped.
bool LocalNotifications::Parse(std::string_view text, State& out, std::string& error) {
  out = State{};
  error.clear();
  Json doc;
  if (!JsonReader::Parse(text, doc, error)) return false;
  if (!doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  int dropped = 0;
  if (const Json* channels = Member(doc, "channels", &Json::is_array)) {
    for (const Json& c : *channels) {
      const Json* id = c.is_object() ? Member(c, "id", &Json::is_string) : nullptr;
      if (!id) {
        ++dropped;
        continue;
      }
      // Importance stays 3 when it is missing or not an integer. Others are clamped to 0 to 5, so
      // 9 becomes 5 and -2 becomes 0.
      Channel ch{id->get<std::string>(), TextOf(c, "name"), TextOf(c, "description"), 3};
      if (const Json* imp = Member(c, "importance", &Json::is_number_integer))
        ch.importance = std::clamp<int64_t>(imp->get<int64_t>(), 0, 5);
      out.channels.push_back(std::move(ch));
    }
  }
  auto entries = [&](const char* key, std::vector<Entry>& into) {
    const Json* list = Member(doc, key, &Json::is_array);
    if (!list) return;
    for (const Json& j : *list) {
      Entry e;
      // One id lives once on the device: a repeat (in either list) is dropped.
      auto known = [&e](const std::vector<Entry>& v) {
        return std::any_of(v.begin(), v.end(), [&](const Entry& p) { return p.id == e.id; });
      };
      // The order of the tests matters: ReadEntry fills the id that the two lookups compare.
      if (!ReadEntry(j, e) || known(out.pending) || known(out.delivered)) {
        ++dropped;
        continue;
      }
      into.push_back(std::move(e));
    }
  };
  // Pending is read first, so an id found in both lists stays pending and its delivered copy is
  // dropped.
  entries("pending", out.pending);
  entries("delivered", out.delivered);
  // The file may list entries in another order, and Deliver needs them sorted.
  SortByFireTime(out.pending);
  if (out.delivered.size() > kTrayLimit)
    out.delivered.erase(out.delivered.begin(), out.delivered.end() - static_cast<std::ptrdiff_t>(kTrayLimit));
  if (dropped) error = std::to_string(dropped) + " unreadable or repeated entries of the store dropped";
  return true;
}

}  // namespace gm
