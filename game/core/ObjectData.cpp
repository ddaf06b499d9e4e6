/*
 * Builds a car's asset paths and gives access to its saved records and finished picture. Records
 * and picture are created or read on first use and kept in a block shared by copies of the car, so
 * what one copy loads the others see. The name forms both the paths and the record keys, so it
 * must be set before the first access: a record already created keeps its old key.
 */
#include "game/core/ObjectData.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/files/SafePath.h"
#include "platform/render/Texture2D.h"

namespace Gearmend {

// A car named "van" gives "Cars/van/car".
std::string ObjectData::ObjectPath() const {
  return Texts::ObjectsPrefix + name + Texts::ObjectSuffix;
}

std::string ObjectData::ViewsPath() const {
  return Texts::ObjectsPrefix + name + Texts::ViewsSuffix;
}

std::filesystem::path ObjectData::IconPath() const {
  auto path = gm::SafePath::Join(gm::AppFolders::Persistent(), name + ".png");
  if (!path) {
    // The empty path returned here makes UpdateIcon leave the car without a picture.
    gm::Console::Error("Car name '" + name + "' cannot name a picture file");
    return {};
  }
  return *path;
}

std::shared_ptr<gm::Sprite> ObjectData::CompletedIcon() {
  if (!_properties->iconInitialized) UpdateIcon();
  return _properties->completedIcon;
}

void ObjectData::UpdateIcon() {
  // Set before reading, so a missing or unreadable picture is not tried again on each
  // CompletedIcon call; only another UpdateIcon looks for the file again.
  _properties->iconInitialized = true;
  _properties->completedIcon.reset();
  std::filesystem::path path = IconPath();
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return;
  // Anything but a file there (a folder, say) is no picture; reading it would throw.
  if (!std::filesystem::is_regular_file(path, ec)) {
    gm::Console::Error("The picture of car '" + name + "' at " + path.string() + " is not a file");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto texture = std::make_shared<gm::Texture2D>(256, 256);
  if (!in.is_open() || !texture->LoadImage(bytes)) {
    gm::Console::Error("The picture of car '" + name + "' at " + path.string() + " is not a readable PNG");
    return;
  }
  _properties->completedIcon = gm::Sprite::Create(texture);
}

// The reference stays valid while any copy of the car exists, since the shared block owns the
// property.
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
