#pragma once
#include "platform/json/Json.h"

namespace gearmend_app {

// The kit's part of the report: each consent type's status, the remote values (loaded or not), the
// advertising identifier's support and consent (never the identifier), and the URLs the player opened.
class KitReport {
 public:
  static gm::Json Consent();
  static gm::Json RemoteConfig();
  static gm::Json AdvertisingId();
  static gm::Json OpenedUrls();
  // The tester overlay: null when the remote values did not switch it on, else {"open", "buttons_drawn"}.
  static gm::Json TesterOverlay();
  // The cross-promotion service: "started", the units whose waterfall arrived ("units"), and each
  // impression and click it reported ("events": kind, unit, promoted game).
  static gm::Json CrossPromotion();
  // The daily content: "now" (the run's local date and time, ISO 8601), "quests" (today's quests with
  // their progress and claimed state).
  static gm::Json Daily();
  // Analytics and attribution: "events_sent" (this run) and "events_queued" (waiting, also from earlier
  // runs), each {"name", "parameters"}; "records_queued" (every kind); "user_properties", "custom_keys";
  // "collecting" per source; "server" (one is set); "attribution" (its state, never the keys); "social".
  static gm::Json Analytics();
};

}  // namespace gearmend_app
