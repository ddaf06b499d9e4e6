#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

namespace gm {

class SceneObject;

// The device's local-notification service, standing in for the published one: channels, notifications
// scheduled with explicit ids and fire times, cancel all, status by id. Its state is kept in the persistent
// folder (kStoreFile), so what was scheduled outlives the run; a notification whose time came while the game
// was not running counts as delivered at the next start. One due while the game runs is delivered and shown
// as a toast at the top of the screen. The player's permission comes from the settings
// ("notifications.permission_granted"); without it nothing is posted, as on a device where the player
// refused notifications.
class LocalNotifications : public EngineSystem {
 public:
  static constexpr const char* kStoreFile = "local_notifications.json";
  static constexpr const char* kToastObject = "LocalNotificationToast";
  static constexpr const char* kToastTitle = "LocalNotificationToastTitle";
  static constexpr const char* kToastText = "LocalNotificationToastText";
  // Delivered notifications kept in the tray (the oldest go first).
  static constexpr size_t kTrayLimit = 32;

  using TimePoint = std::chrono::sys_seconds;

  struct Channel {
    std::string id, name, description;
    int importance = 3;  // the platform's default importance
    bool operator==(const Channel&) const = default;
  };
  struct Notification {
    std::string title, text, smallIcon, largeIcon;
    TimePoint fireTime{};
    bool operator==(const Notification&) const = default;
  };
  struct Entry {
    int id = 0;
    std::string channel;
    Notification notification;
    bool operator==(const Entry&) const = default;
  };
  enum class Status { Unknown, Scheduled, Delivered };
  struct State {
    std::vector<Channel> channels;
    std::vector<Entry> pending;    // by fire time
    std::vector<Entry> delivered;  // the tray, oldest first
  };

  // The current engine's service (read from the store on first use).
  static LocalNotifications& Get();
  LocalNotifications();

  void RegisterChannel(const Channel& channel);
  const std::vector<Channel>& channels() const { return state_.channels; }
  // Schedules (or replaces) the notification with this id. False, with a warning, when it cannot be: no
  // permission, an unregistered channel.
  bool Send(const Notification& notification, int id, const std::string& channel);
  // Every scheduled and every shown notification.
  void CancelAll();
  Status CheckScheduleStatus(int id) const;
  const std::vector<Entry>& pending() const { return state_.pending; }
  const std::vector<Entry>& delivered() const { return state_.delivered; }
  bool permissionGranted() const { return permission_; }
  // Whether the last write of the store reached the disk.
  bool stored() const { return stored_; }

  // Delivers what is due by the wall clock.
  void OnUpdate() override;

  // The store's text, and its reader (tolerant: bad entries are dropped with a reason in error; false only
  // when the text is not a store at all).
  static std::string Print(const State& state);
  static bool Parse(std::string_view text, State& out, std::string& error);

 private:
  void Deliver(TimePoint now, bool running);
  void Save();
  void ShowToast(const Entry& entry);

  State state_;
  std::filesystem::path file_;
  bool permission_ = true;
  bool stored_ = true;
  double toastSeconds_ = 4;
  double toastUntil_ = 0;
  Ref<SceneObject> toast_;
};

}  // namespace gm
