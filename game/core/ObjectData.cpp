#include "game/core/ObjectData.h"

#include "platform/core/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/files/SafePath.h"

namespace Gearmend {

std::string ObjectData::ObjectPath() const {
  return Texts::ObjectsPrefix + name + Texts::ObjectSuffix;
}

std::string ObjectData::ViewsPath() const {
  return Texts::ObjectsPrefix + name + Texts::ViewsSuffix;
}

std::filesystem::path ObjectData::IconPath() const {
  auto path = gm::SafePath::Join(gm::AppFolders::Persistent(), name + ".png");
  if (!path) {
    gm::Console::Error("Car name '" + name + "' cannot name a picture file");
    return {};
  }
  return *path;
}

Property<float>& ObjectData::Record() {
  auto& p = _properties->record;
  if (!p) p = std::make_unique<Property<float>>(RecordKey(), 0.0f);
  return *p;
}

Property<int>& ObjectData::Power() {
  auto& p = _properties->power;
  if (!p) p = std::make_unique<Property<int>>(PowerKey(), 0);
  return *p;
}

Property<int>& ObjectData::Stars() {
  auto& p = _properties->stars;
  if (!p) p = std::make_unique<Property<int>>(StarsKey(), 0);
  return *p;
}

Property<int>& ObjectData::Attempt() {
  auto& p = _properties->attempt;
  if (!p) p = std::make_unique<Property<int>>(AttemptKey(), 0);
  return *p;
}

}  // namespace Gearmend
