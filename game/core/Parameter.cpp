#include "game/core/Parameter.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/core/Analytics.h"
#include "game/core/Manager.h"
#include "platform/core/StaticRegistry.h"

namespace Gearmend {

gm::Event<const std::string&> Parameter::OnUpgrade;

namespace {
const bool registered = gm::StaticRegistry::Register([] { Parameter::OnUpgrade.Clear(); });
}

Parameter::Parameter(std::string dataKey, float divider) : _dataKey(std::move(dataKey)), _divider(divider) {
  (void)registered;
}

Property<int>& Parameter::Data() {
  if (!_data) _data = std::make_unique<Property<int>>(_dataKey, 0);
  return *_data;
}

int Parameter::Cost() {
  // A stored level far beyond play (an edited store) saturates instead of overflowing.
  int64_t level = std::max(0, Level());
  int64_t cost = 100 + 100 * level * (level + 1) / 2;
  return static_cast<int>(std::min<int64_t>(cost, INT_MAX));
}

float Parameter::Factor() {
  if (!_factor) _factor = GetFactor(Level());
  return *_factor;
}

float Parameter::GetFactor(int level) const {
  if (level <= 0) return 1.0f;
  float factor = 1.0f;
  for (int i = 0; i < level; ++i) {
    float next = factor + 1.0f / (_divider + static_cast<float>(i));
    // The terms shrink, so once one no longer changes the sum none after it will: stopping here gives the
    // same result and keeps huge stored levels from looping for ages.
    if (next == factor) break;
    factor = next;
  }
  return factor;
}

void Parameter::Upgrade(bool ads, bool& successful) {
  {
    // The coins and the new level are one change.
    gm::PreferenceStore::Transaction upgrade;
    if (!ads) {
      int cost = Cost();
      if (Manager::Coins().Value() < cost) {
        successful = false;
        return;
      }
      Manager::Coins().SetValue(Manager::Coins().Value() - cost);
    }
    Data().SetValue(Level() + 1);
  }
  successful = true;
  _factor = GetFactor(Level());
  Analytics::TrackUpgrade(_dataKey, Level(), ads);
  OnUpgrade.Raise(_dataKey);
}

}  // namespace Gearmend
