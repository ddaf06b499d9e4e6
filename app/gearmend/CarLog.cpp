#include "app/gearmend/CarLog.h"

#include <array>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Time.h"

#ifdef GM_WITH_GAME
#include "game/core/ColorContainer.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/core/RepairableObject.h"
#include "game/core/Reward.h"
#include "game/screens/RimsShop.h"
#include "game/screens/UserInterface.h"
#endif

namespace gearmend_app {

#ifdef GM_WITH_GAME

namespace {

using Gearmend::Manager;
using Gearmend::RepairableObject;

struct Entry {
  gm::Ref<RepairableObject> car;
  int objectId = -1;
  std::string name;
  // Phases 0 and 1: the phase's precision and each stage's, as last measured.
  std::array<std::optional<float>, 2> phases{};
  std::array<std::array<std::optional<float>, 5>, 2> stages{};
  std::set<int> completed;
  // Kept from the last moment the car was in the garage.
  float precision = 0;
  int phase = 0, stage = 0;
  bool sold = false;
  // Quality control: the missed spots it found, and whether the player fixed them (by a rewarded video).
  std::optional<int> missedSpots;
  bool fixed = false;
  // Coins paid for the car's rim and the colours bought for it.
  int spent = 0;
  // Set when the car is finished (picture and price) and when it is sold.
  gm::Json finished;
};

struct Log {
  std::vector<Entry> entries;
  // The phase and stage the current car was last seen in (what a change leaves); -1 while not known.
  int phase = -1, stage = -1;
  // The coins as last seen, and the last payment out of them with its frame, for a purchase to claim.
  int coins = 0, paidOut = 0;
  int64_t paidFrame = -1;
};

Log& L() {
  static Log log;
  return log;
}

// The entry of the car in the garage, made when a new car is seen.
Entry* Current() {
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return nullptr;
  Log& log = L();
  if (log.entries.empty() || log.entries.back().car.Get() != car) {
    Entry e;
    e.car = car;
    e.objectId = Manager::ObjectId().Value();
    if (Gearmend::ObjectData* data = Manager::ObjectData()) e.name = data->name;
    log.entries.push_back(std::move(e));
    log.phase = -1;
    log.stage = -1;
  }
  return &log.entries.back();
}

// Measures the stage and phase the car was last seen in.
void MeasureLast(Entry& e) {
  Log& log = L();
  RepairableObject* car = e.car.Get();
  if (!car || log.phase < 0 || log.phase > 1 || log.stage < 0 || log.stage > 4) return;
  e.stages[static_cast<size_t>(log.phase)][static_cast<size_t>(log.stage)] = car->StagePrecision;
  e.phases[static_cast<size_t>(log.phase)] = car->PhasePrecision;
}

void Keep(Entry& e) {
  if (RepairableObject* car = e.car.Get()) {
    e.precision = car->Precision();
    e.phase = Manager::Phase();
    e.stage = Manager::Stage();
  }
}

gm::Json Optional(const std::optional<float>& v) {
  return v ? gm::Json(*v) : gm::Json(nullptr);
}

gm::Json ToJson(Entry& e) {
  RepairableObject* car = e.car.Get();
  bool inGarage = car && car == Manager::RepairableObject();
  if (inGarage) {
    MeasureLast(e);
    Keep(e);
  }
  gm::Json j = gm::Json::object();
  j["object_id"] = e.objectId;
  j["name"] = e.name;
  j["in_garage"] = inGarage;
  j["sold"] = e.sold;
  j["phase"] = e.phase;
  j["stage"] = e.stage;
  j["phases_completed"] = gm::Json(std::vector<int>(e.completed.begin(), e.completed.end()));
  gm::Json phases = gm::Json::array();
  for (size_t p = 0; p < 2; ++p) {
    gm::Json ph = gm::Json::object();
    ph["phase"] = p;
    ph["completed"] = e.completed.count(static_cast<int>(p)) > 0;
    ph["precision"] = Optional(e.phases[p]);
    gm::Json st = gm::Json::array();
    for (const auto& v : e.stages[p]) st.push_back(Optional(v));
    ph["stages"] = st;
    phases.push_back(ph);
  }
  j["phases"] = phases;
  j["phase_precision"] = inGarage ? gm::Json(car->PhasePrecision) : gm::Json(nullptr);
  j["stage_precision"] = inGarage ? gm::Json(car->StagePrecision) : gm::Json(nullptr);
  j["precision"] = e.precision;
  j["quality_control"] =
      e.missedSpots ? gm::Json{{"missed_spots", *e.missedSpots}, {"fixed", e.fixed}} : gm::Json(nullptr);
  j["finished"] = e.finished.is_null() ? gm::Json(nullptr) : e.finished;
  return j;
}

}  // namespace

void CarLog::Start() {
  L() = Log{};
  // A stage being left: its precision still stands for that stage until the car recounts for the next.
  Manager::OnStageChange.Subscribe([](int) {
    if (Entry* e = Current()) {
      MeasureLast(*e);
      Keep(*e);
    }
    L().stage = Manager::Stage();
  });
  Manager::OnPhaseEnded.Subscribe([](int) {
    if (Entry* e = Current()) {
      MeasureLast(*e);
      Keep(*e);
    }
  });
  // A new car is loaded at stage 0 and then phase 0, so its phase is known only from here on.
  Manager::OnPhaseChange.Subscribe([](int phase) {
    Current();
    L().phase = phase;
  });
  Manager::OnPhaseComplete.Subscribe([](int phase) {
    if (Entry* e = Current()) {
      e->completed.insert(phase);
      if (phase >= 0 && phase <= 1) e->phases[static_cast<size_t>(phase)] = e->car->PhasePrecision;
      Keep(*e);
    }
  });
  Manager::OnQualityControl.Subscribe([] {
    if (Entry* e = Current()) e->missedSpots = static_cast<int>(e->car->inaccuracies.size());
  });
  Manager::OnFixBegin.Subscribe([] {
    if (Entry* e = Current()) e->fixed = true;
  });
  Manager::OnGameComplete.Subscribe([](float precision, int power) {
    if (Entry* e = Current()) {
      const Gearmend::Reward& r = Manager::Reward();
      gm::Json f = gm::Json::object();
      f["id"] = e->objectId;
      f["name"] = e->name;
      f["precision"] = precision;
      f["stars"] = Manager::Stars();
      f["offers"] = gm::Json(std::vector<int>(r.offers.begin(), r.offers.end()));
      f["accepted_offer"] = nullptr;
      f["paid"] = nullptr;
      f["experience"] = r.exp;
      f["multiplier"] = r.multiplier;
      f["measured_power"] = power;
      Gearmend::ObjectData* data = Manager::ObjectData();
      f["picture"] = data ? data->IconPath().string() : std::string();
      // The car's catalogue value: what buying it costs.
      f["value"] = data ? data->value : 0;
      f["wheels_changed"] = e->car && e->car->ReplacedWheels() == 4;
      // The paint it was finished in (the player's choice of colour), red, green, blue 0..1.
      if (Gearmend::ColorContainer* c = Manager::Color()) f["paint"] = {c->value.r, c->value.g, c->value.b};
      e->finished = f;
    }
  });
  Manager::OnObjectSold.Subscribe([] {
    if (Entry* e = Current()) {
      MeasureLast(*e);
      Keep(*e);
      e->sold = true;
      // The offer taken and what it pays (the sale pays it right after this).
      if (e->finished.is_object()) {
        const Gearmend::Reward& r = Manager::Reward();
        Gearmend::UserInterface* ui = Gearmend::UserInterface::Find();
        bool multiplied = ui && ui->multiplied();
        e->finished["accepted_offer"] = r.id;
        e->finished["multiplied"] = multiplied;
        e->finished["paid"] = multiplied ? r.CoinsMultiplied() : r.Coins();
        e->finished["spent"] = e->spent;
      }
    }
  });
  // A rim or a colour bought for the car: what the coins paid out in the same frame, just before.
  L().coins = Manager::Coins().Value();
  Manager::Coins().OnValueChange.Subscribe([](int coins) {
    Log& log = L();
    log.paidOut = coins < log.coins ? log.coins - coins : 0;
    log.paidFrame = gm::Time::frameCount();
    log.coins = coins;
  });
  auto bought = [] {
    Log& log = L();
    if (log.paidFrame != gm::Time::frameCount() || log.paidOut == 0) return;
    if (Entry* e = Current()) e->spent += log.paidOut;
    log.paidOut = 0;
  };
  Gearmend::RimsShop::RimBought.Subscribe([bought](int) { bought(); });
  Gearmend::ColorContainer::ColorBought.Subscribe(bought);
}

gm::Json CarLog::Report() {
  Current();
  gm::Json cars = gm::Json::array();
  for (Entry& e : L().entries) cars.push_back(ToJson(e));
  return cars;
}

std::vector<std::string> CarLog::Fields() {
  return {"object_id",
          "name",
          "in_garage",
          "sold",
          "phase",
          "stage",
          "phases_completed",
          "phases",
          "phase_precision",
          "stage_precision",
          "precision",
          "finished",
          "quality_control"};
}

gm::Json CarLog::LastCarField(const std::string& field) {
  gm::Json cars = Report();
  if (cars.empty() || !cars.back().contains(field)) return nullptr;
  return cars.back()[field];
}

#else

void CarLog::Start() {}
gm::Json CarLog::Report() {
  return gm::Json::array();
}
gm::Json CarLog::LastCarField(const std::string&) {
  return nullptr;
}
std::vector<std::string> CarLog::Fields() {
  return {};
}

#endif

}  // namespace gearmend_app
