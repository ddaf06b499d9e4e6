/*
 * Builds the shop's daily car button, creates the object holding the daily cars' records, and
 * reports the state of each car. Register hooks Build into the interface's parts and registers the
 * button's prefab. Build registers each record under the catalogue's dailyCarData name, the same
 * name the shop button loads when it is bound. The list it fills in catalogue order is the one
 * Report walks.
 */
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
#include "game/daily/DailyObjectButton.h"
#include "game/screens/InterfaceBuilder.h"
#include "game/screens/ObjectsShop.h"
#include "game/screens/ShopScreens.h"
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

// The car button's look plus the daily car's own objects, over the right-hand choices.
gm::SceneObject* BuildDailyButton(gm::Transform* parent) {
  gm::RectTransform& card = ShopScreens::ObjectButtonCard(parent);
  auto* button = card.sceneObject().AddComponent<DailyObjectButton>();
  ShopScreens::ObjectButtonLook(card, *button);
  button->mysteryIcon =
      &UiKit::Icon("mysteryIcon", &card, {0, 0.5f}, {180, 0}, {300, 150}, "mystery")->sceneObject();
  gm::Label* label = UiKit::Text("dailyExclusiveLabel", &card, {1, 0.5f}, {-140, 0}, {250, 130},
                                 "DAILY\nEXCLUSIVE", UiKit::Small, UiKit::Gold);
  button->dailyExclusiveLabel = &label->sceneObject();
  button->waiting = UiKit::Text("waiting", &card, {1, 0.5f}, {-150, 0}, {290, 130}, "AVAILABLE IN\n00:00:00",
                                34, UiKit::TextColor);
  gm::Button* free =
      UiKit::MakeButton("availableFree", &card, {1, 0.5f}, {-150, 0}, {270, 130}, "FREE", UiKit::Primary());
  button->availableFree = &free->sceneObject();
  // The handler goes through a checked reference, so a click that finds the button gone does
  // nothing.
  gm::Ref<DailyObjectButton> ref(button);
  free->onClick.Subscribe(
      [ref] {
        if (DailyObjectButton* b = ref.Get()) b->Clicked();
      },
      button);
  // The cover stays over everything.
  if (button->loading) button->loading->transform().SetAsLastSibling();
  card.sceneObject().SetActive(true);
  return &card.sceneObject();
}

}  // namespace

void DailyCarsScreens::Register() {
  RegisterTemplate();
  InterfaceBuilder::AddPart("dailyCars", [](InterfaceBuilder::Parts&) { Build(); });
}

void DailyCarsScreens::RegisterTemplate() {
  // RegisterTemplate is public and is also called by Register; the flag lets only the first call
  // register the prefab.
  static std::once_flag once;
  std::call_once(once,
                 [] { gm::Resources::RegisterPrefab(ObjectsShop::DailyCarButtonPath, BuildDailyButton); });
}

DailyCars* DailyCarsScreens::Build() {
  Config* config = Manager::Config();
  if (!config) return nullptr;
  gm::SceneObject* holder = gm::SceneObject::Create("DailyCars");
  // DailyCars works from carsDatas, so the holder stays inactive until the list is complete.
  holder->SetActive(false);
  auto* cars = holder->AddComponent<DailyCars>();
  for (const ObjectData& car : config->objects) {
    if (!car.dailyExclusive || car.dailyCarData.empty()) continue;
    const std::string name = car.dailyCarData;
    // Build can run again for another interface, so a name already registered keeps its factory.
    // The factory captures the name by value because it outlives this loop step.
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
    // The loop does not stop at a match: if two entries share a record, the later one gives the
    // name, and without a match it stays empty.
    for (const ObjectData& o : config->objects)
      if (o.dailyCarData == data->Name()) car = o.name;
    const bool unlocking = data->isUnlocking(), available = data->available();
    // Two flags give four states. A ready car is available with its unlocking flag still set;
    // taking it clears that flag, which leaves available alone and reads as taken.
    const char* state = available ? (unlocking ? "ready" : "taken") : (unlocking ? "counting" : "locked");
    // Hours are rounded up, so a car still counting does not show 0 too early: 3601 s gives (3601
    // + 3599) / 3600 = 2, and 1 s gives 1. Time already run out is held at 0.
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
