#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "game/core/Property.h"
#include "platform/render/Sprite.h"

namespace Gearmend {

// One car of the catalogue, with its persisted records. Its index in the catalogue is its id.
class ObjectData {
 public:
  struct Texts {
    static constexpr const char* ObjectsPrefix = "Cars/";
    static constexpr const char* ObjectSuffix = "/car";
    static constexpr const char* ViewsSuffix = "/views";
    static constexpr const char* RecordPrefix = "record_";
    static constexpr const char* PowerPrefix = "power_";
    static constexpr const char* StarsPrefix = "stars_";
    static constexpr const char* AttemptPrefix = "attempt_";
  };

  // The car's picture in the shop.
  std::shared_ptr<gm::Sprite> icon;
  std::string name;
  // Field of view for the picture of the finished car; 0.01 or less means the screen curve's value at 1.
  float iconFov = 0;
  int value = 0;
  int takings = 0;
  bool dailyExclusive = false;
  // The asset name of the car's daily-car record (daily exclusives only).
  std::string dailyCarData;

  std::string ObjectPath() const;
  std::string ViewsPath() const;
  // <persistent folder>/<name>.png; empty when the name cannot form a file name there.
  std::filesystem::path IconPath() const;

  std::string RecordKey() const { return Texts::RecordPrefix + name; }
  std::string PowerKey() const { return Texts::PowerPrefix + name; }
  std::string StarsKey() const { return Texts::StarsPrefix + name; }
  std::string AttemptKey() const { return Texts::AttemptPrefix + name; }

  // The picture of the finished car, read from IconPath on first access; null when there is none.
  std::shared_ptr<gm::Sprite> CompletedIcon();
  // Reads the picture again (after the screenshot wrote it).
  void UpdateIcon();

  // Best precision (0 to 1), best measured power, best stars, number of sales; created on first access.
  Property<float>& Record();
  Property<int>& Power();
  Property<int>& Stars();
  Property<int>& Attempt();

 private:
  struct Properties {
    std::unique_ptr<Property<float>> record;
    std::unique_ptr<Property<int>> power, stars, attempt;
    std::shared_ptr<gm::Sprite> completedIcon;
    bool iconInitialized = false;
  };
  // Shared by copies of the record, so that there is one property per key however the record is copied.
  std::shared_ptr<Properties> _properties = std::make_shared<Properties>();
};

}  // namespace Gearmend
