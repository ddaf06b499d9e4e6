/*
 * Builds the game's catalogue from a JSON file: cars, power curves, rust colours, thresholds,
 * wheel count and paint colours. Load reads the text, FromText parses it and FromJson checks and
 * copies each section. Inside FromJson a bad entry throws, and the single catch turns that into an
 * error text and a null result, so a half-read catalogue is not returned. Load replaces a null
 * with an empty catalogue, so its callers always get an object. Colours are tied to their saved
 * ownership later, on the first call of Colors.
 */
#include "game/core/Config.h"

#include "platform/core/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/files/FileReader.h"
#include "platform/json/JsonReader.h"
#include "platform/math/Colors.h"

namespace Gearmend {

namespace {

// Small checked readers: each throws a message naming the field.
struct Reader {
  // Place in the catalogue that starts each message, such as "catalogue car 2"; entries are
  // counted from zero.
  std::string where;

  // Returns a reference into the document, so it is valid only as long as the document is.
  const gm::Json& Field(const gm::Json& object, const char* key) const {
    if (!object.is_object() || !object.contains(key))
      throw std::runtime_error(where + ": missing '" + key + "'");
    return object.at(key);
  }
  int Int(const gm::Json& object, const char* key) const {
    const gm::Json& v = Field(object, key);
    if (!v.is_number_integer()) throw std::runtime_error(where + ": '" + key + "' must be an integer");
    return v.get<int>();
  }
  // Falls back only when the key is absent; a present value of another type is an error. The
  // callers read a required field of the same entry first, which refuses an entry that is not an
  // object.
  float Float(const gm::Json& object, const char* key, float fallback) const {
    if (!object.contains(key)) return fallback;
    const gm::Json& v = object.at(key);
    if (!v.is_number()) throw std::runtime_error(where + ": '" + key + "' must be a number");
    return v.get<float>();
  }
  bool Bool(const gm::Json& object, const char* key, bool fallback) const {
    if (!object.contains(key)) return fallback;
    const gm::Json& v = object.at(key);
    if (!v.is_boolean()) throw std::runtime_error(where + ": '" + key + "' must be true or false");
    return v.get<bool>();
  }
  std::string Text(const gm::Json& object, const char* key) const {
    const gm::Json& v = Field(object, key);
    if (!v.is_string()) throw std::runtime_error(where + ": '" + key + "' must be a text");
    return v.get<std::string>();
  }
  // A value that is not a text and a text that FromHex cannot read end in the same error.
  gm::Color ColorValue(const gm::Json& v) const {
    if (v.is_string())
      if (auto c = gm::Colors::FromHex(v.get<std::string>())) return *c;
    throw std::runtime_error(where + ": colours are \"#RRGGBB\" or \"#RRGGBBAA\"");
  }
  // An empty list is refused like a missing one, so each section read through here has at least
  // one entry.
  const gm::Json& Array(const gm::Json& object, const char* key) const {
    const gm::Json& v = Field(object, key);
    if (!v.is_array() || v.empty())
      throw std::runtime_error(where + ": '" + key + "' must be a non-empty list");
    return v;
  }
};

PaintType ParsePaintType(const Reader& r, const std::string& text) {
  if (text == "Solid") return PaintType::Solid;
  if (text == "Metallic") return PaintType::Metallic;
  if (text == "Matte") return PaintType::Matte;
  throw std::runtime_error(r.where + ": paint type '" + text + "' is not Solid, Metallic or Matte");
}

}  // namespace

// The index becomes the id in the saved key, so the order in the catalogue matters: moving the
// colour at index 3 to index 5 would make it read the ownership stored under "color_5". The flag
// keeps the binding to one pass.
std::vector<ColorContainer>& Config::Colors() {
  if (!_colorsInitialized) {
    for (size_t i = 0; i < _colors.size(); ++i) _colors[i].Initialize(static_cast<int>(i));
    _colorsInitialized = true;
  }
  return _colors;
}

int Config::LockedColorsAmount() {
  int locked = 0;
  // Going through Colors() binds them first; an unbound colour reports itself as owned and would
  // not be counted.
  for (auto& c : Colors())
    if (!c.Owned()) ++locked;
  return locked;
}

std::shared_ptr<Config> Config::FromJson(const gm::Json& json, std::string& error) {
  auto config = std::make_shared<Config>();
  try {
    Reader root{"catalogue"};
    int index = 0;
    for (const gm::Json& o : root.Array(json, "objects")) {
      Reader r{"catalogue car " + std::to_string(index++)};
      ObjectData d;
      d.name = r.Text(o, "name");
      if (d.name.empty()) throw std::runtime_error(r.where + ": empty name");
      d.iconFov = r.Float(o, "iconFov", 0);
      d.value = r.Int(o, "value");
      d.takings = r.Int(o, "takings");
      if (d.value < 0 || d.takings < 0)
        throw std::runtime_error(r.where + ": value and takings must be >= 0");
      d.dailyExclusive = r.Bool(o, "dailyExclusive", false);
      // An explicit null is treated like a missing entry.
      if (o.contains("dailyCarData") && !o.at("dailyCarData").is_null())
        d.dailyCarData = r.Text(o, "dailyCarData");
      if (d.dailyExclusive && d.dailyCarData.empty())
        throw std::runtime_error(r.where + ": a daily exclusive needs its dailyCarData");
      // Compared before the car is added, so it does not meet its own name.
      for (const ObjectData& other : config->objects)
        if (other.name == d.name) throw std::runtime_error(r.where + ": name '" + d.name + "' is used twice");
      config->objects.push_back(std::move(d));
    }
    index = 0;
    for (const gm::Json& c : root.Array(json, "powerCurves")) {
      Reader r{"catalogue power curve " + std::to_string(index++)};
      if (!c.is_array() || c.size() < 2)
        throw std::runtime_error(r.where + ": needs at least two [rpm, ratio] keys");
      gm::Curve curve;
      for (const gm::Json& key : c) {
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number())
          throw std::runtime_error(r.where + ": keys are [rpm, ratio]");
        // A negative result means that the curve did not take the key.
        if (curve.AddKey(key[0].get<float>(), key[1].get<float>()) < 0)
          throw std::runtime_error(r.where + ": two keys at one rpm");
      }
      config->powerCurves.push_back(std::move(curve));
    }
    for (const gm::Json& c : root.Array(json, "rustColors")) config->rustColors.push_back(root.ColorValue(c));
    // Both lists obey one rule. Starting from 0 makes the first threshold at least 1, and <= also
    // refuses repeats: 10, 25, 40 passes, while 10, 10 fails at the second entry.
    for (const char* key : {"toolThresholds", "expThresholds"}) {
      auto& list = std::string(key) == "toolThresholds" ? config->toolThresholds : config->expThresholds;
      int previous = 0;
      for (const gm::Json& t : root.Array(json, key)) {
        if (!t.is_number_integer() || t.get<int>() <= previous)
          throw std::runtime_error(std::string("catalogue: '") + key +
                                   "' must be ascending positive integers");
        previous = t.get<int>();
        list.push_back(previous);
      }
    }
    config->wheelsCount = root.Int(json, "wheelsCount");
    if (config->wheelsCount < 1) throw std::runtime_error("catalogue: 'wheelsCount' must be at least 1");
    // Gathered separately and handed over in one call once every colour has been read.
    std::vector<ColorContainer> colors;
    index = 0;
    for (const gm::Json& c : root.Array(json, "colors")) {
      Reader r{"catalogue colour " + std::to_string(index++)};
      ColorContainer color;
      color.value = r.ColorValue(r.Field(c, "value"));
      color.metallic = r.Float(c, "metallic", 0);
      color.smoothness = r.Float(c, "smoothness", 0);
      color.type = ParsePaintType(r, r.Text(c, "type"));
      color.free = r.Bool(c, "free", false);
      colors.push_back(std::move(color));
    }
    config->SetColors(std::move(colors));
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  // Runs after the catch, so only on a catalogue whose sections were all accepted.
  config->CopyArrayToList();
  return config;
}

std::shared_ptr<Config> Config::FromText(std::string_view text, std::string& error) {
  gm::Json json;
  if (!gm::JsonReader::Parse(text, json, error)) {
    // Worded to follow the file name in the message that Load prints.
    error = "is " + error;
    return nullptr;
  }
  return FromJson(json, error);
}

std::shared_ptr<Config> Config::Load(const std::filesystem::path& file) {
  std::string error;
  std::string text;
  std::shared_ptr<Config> config;
  // ReadLimited gives back an error text on failure and nothing on success, and the size limit
  // keeps an oversized file from being parsed.
  if (auto e = gm::FileReader::ReadLimited(file, MaxCatalogueBytes, text))
    error = "cannot be read: " + *e;
  else
    config = FromText(text, error);
  // A bad catalogue is reported but does not stop the start: the game gets an empty one, which is
  // named below like a loaded one.
  if (!config) {
    gm::Console::Error("Catalogue " + file.string() + ": " + error + "; the game starts without cars");
    config = std::make_shared<Config>();
  }
  config->SetName(name);
  return config;
}

std::shared_ptr<Config> Config::LoadPacked() {
  return Load(gm::AppFolders::Assets() / CataloguePath);
}

}  // namespace Gearmend
