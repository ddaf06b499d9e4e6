#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/ColorContainer.h"
#include "game/core/ObjectData.h"
#include "platform/core/Asset.h"
#include "platform/json/Json.h"
#include "platform/math/Curve.h"
#include "platform/math/MathTypes.h"

namespace Gearmend {

// The game's catalogue: cars, paint colours, dynamometer power curves, rust tints and the progression
// tables. Read from the packed catalogue file; never changes during a run apart from caches.
class Config : public gm::Asset {
 public:
  static constexpr const char* name = "Config";
  // The packed file, relative to the assets folder, and the resource path it is registered under.
  static constexpr const char* CataloguePath = "Game/catalogue.json";

  // The car catalogue; a car's index is its id everywhere.
  std::vector<ObjectData> objects;
  // Editing copy of objects for the authoring tools; the game reads only objects.
  std::vector<ObjectData> objectsList;
  // Engine speed (rpm) to power ratio for the dynamometer.
  std::vector<gm::Curve> powerCurves;
  std::vector<gm::Color> rustColors;
  // Finished cars needed for the next tool: entry 0 the dynamometer, entry 1 the drill.
  std::vector<int> toolThresholds;
  // Ascending experience totals that end level 0, 1, ...; the last one caps stored experience.
  std::vector<int> expThresholds;
  int wheelsCount = 0;

  // Binds each colour to its key on the first call; a colour's index is its id.
  std::vector<ColorContainer>& Colors();
  int LockedColorsAmount();

  void CopyArrayToList() { objectsList = objects; }
  void CopyListToArray() { objects = objectsList; }

  // A catalogue file larger than this is refused unread.
  static constexpr size_t MaxCatalogueBytes = 16u << 20;

  // Parses a catalogue; on any error returns null and describes it in error.
  static std::shared_ptr<Config> FromJson(const gm::Json& json, std::string& error);
  // The same from text, refusing nesting deeper than gm::JsonReader::kMaxDepth.
  static std::shared_ptr<Config> FromText(std::string_view text, std::string& error);
  // Reads and parses a catalogue file. A missing or invalid file logs an error and gives an empty catalogue.
  static std::shared_ptr<Config> Load(const std::filesystem::path& file);
  // The packed catalogue.
  static std::shared_ptr<Config> LoadPacked();

  // Only for building a catalogue in code (tests); the loaders fill it.
  void SetColors(std::vector<ColorContainer> colors) {
    _colors = std::move(colors);
    _colorsInitialized = false;
  }

 private:
  // Per catalogue, not class-wide: a catalogue loaded again must bind its own colours.
  bool _colorsInitialized = false;
  std::vector<ColorContainer> _colors;
};

}  // namespace Gearmend
