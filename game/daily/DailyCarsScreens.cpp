#include "game/daily/DailyCarsScreens.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "content/UiKit.h"
#include "game/core/Config.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/daily/DailyCarData.h"
#include "game/daily/DailyCars.h"
#include "game/screens/InterfaceBuilder.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

namespace {
using gm::content::UiKit;

}  // namespace

void DailyCarsScreens::Register() {
  InterfaceBuilder::AddPart("dailyCars", [](InterfaceBuilder::Parts&) { Build(); });
}

DailyCars* DailyCarsScreens::Build() {
  Config* config = Manager::Config();
  if (!config) return nullptr;
  gm::SceneObject* holder = gm::SceneObject::Create("DailyCars");
  holder->SetActive(false);
  auto* cars = holder->AddComponent<DailyCars>();
  for (const ObjectData& car : config->objects) {
    if (!car.dailyExclusive || car.dailyCarData.empty()) continue;
    const std::string name = car.dailyCarData;
    if (!gm::Resources::Exists(name))
      gm::Resources::RegisterAsset(name, [name] {
        auto data = std::make_shared<DailyCarData>(name);
        data->Enable();
        return data;
      });
    if (auto data = gm::Resources::Load<DailyCarData>(name)) cars->carsDatas.push_back(data);
  }
  holder->SetActive(true);
  return cars;
}

gm::Json DailyCarsScreens::Report() {
  gm::Json out = gm::Json::array();
  DailyCars* cars = DailyCars::Instance();
  Config* config = Manager::Config();
  if (!cars || !config) return out;
  for (const auto& data : cars->carsDatas) {
    if (!data) continue;
    std::string car;
    for (const ObjectData& o : config->objects)
      if (o.dailyCarData == data->Name()) car = o.name;
    const bool unlocking = data->isUnlocking(), available = data->available();
    const char* state = available ? (unlocking ? "ready" : "taken") : (unlocking ? "counting" : "locked");
    out.push_back(
        {{"car", car},
         {"data", data->Name()},
         {"state", state},
         {"unlock_time", unlocking || available ? gm::Json(gm::WallClock::ToLocal(data->UnlockTime()).ToIso())
                                                : gm::Json(nullptr)},
         {"remaining_hours", unlocking && !available
                                 ? std::max<int64_t>(0, (data->RemainingTime().count() + 3599) / 3600)
                                 : 0}});
  }
  return out;
}

}  // namespace Gearmend
