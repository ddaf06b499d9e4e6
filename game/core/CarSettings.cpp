/*
 * Reads a car's optional settings from JSON and copies the ones present onto a car. FromJson
 * checks each entry and fills a local object, so the caller's object changes only when the whole
 * block is accepted. An absent key leaves its optional empty, and ApplyTo then leaves that field
 * of the car as it was.
 */
#include "game/core/CarSettings.h"

#include <type_traits>

#include "game/core/RepairableObject.h"

namespace Gearmend {

namespace {
// An absent key is a success that leaves out empty; a present key of the wrong type, null
// included, is an error. The accepted type follows from T: an int field refuses 1.5, while a float
// field takes both 1.5 and 2.
template <class T>
bool Read(const gm::Json& json, const char* key, std::optional<T>& out, std::string& error) {
  if (!json.contains(key)) return true;
  const gm::Json& v = json.at(key);
  bool ok = false;
  if constexpr (std::is_same_v<T, bool>)
    ok = v.is_boolean();
  else if constexpr (std::is_same_v<T, int>)
    ok = v.is_number_integer();
  else
    ok = v.is_number();
  if (!ok) {
    error = std::string("'") + key + "' has the wrong type";
    return false;
  }
  out = v.get<T>();
  return true;
}

template <class T>
void Set(const std::optional<T>& value, T& field) {
  if (value) field = *value;
}
}  // namespace

bool CarSettings::FromJson(const gm::Json& json, CarSettings& out, std::string& error) {
  // Filled in place of out, so that a failure halfway leaves the caller's settings untouched.
  CarSettings s;
  if (!json.is_object()) {
    error = "the car block must be an object";
    return false;
  }
  if (json.contains("drivetrain")) {
    const gm::Json& d = json.at("drivetrain");
    std::string text = d.is_string() ? d.get<std::string>() : "";
    if (text == "FWD")
      s.drivetrain = Drivetrain::FWD;
    else if (text == "RWD")
      s.drivetrain = Drivetrain::RWD;
    else if (text == "AWD")
      s.drivetrain = Drivetrain::AWD;
    else {
      error = "'drivetrain' must be FWD, RWD or AWD";
      return false;
    }
  }
  if (json.contains("previewDistances")) {
    const gm::Json& p = json.at("previewDistances");
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
      error = "'previewDistances' must be [horizontal, vertical]";
      return false;
    }
    s.previewDistances = gm::Vector2(p[0].get<float>(), p[1].get<float>());
  }
  // The chain stops at the first failure, so error names the first bad entry in this order.
  if (!Read(json, "power", s.power, error) || !Read(json, "distortion", s.distortion, error) ||
      !Read(json, "roofY", s.roofY, error) ||
      !Read(json, "wheelChangeAvailable", s.wheelChangeAvailable, error) ||
      !Read(json, "roofPaintingAvailable", s.roofPaintingAvailable, error) ||
      !Read(json, "polishOnlyPaintableMesh", s.polishOnlyPaintableMesh, error) ||
      !Read(json, "overridedMinStagePrecision", s.overridedMinStagePrecision, error))
    return false;
  // An absent value counts as 0 here and passes; zero itself is allowed.
  if (s.power.value_or(0) < 0 || s.distortion.value_or(0) < 0) {
    error = "'power' and 'distortion' must not be negative";
    return false;
  }
  out = s;
  return true;
}

void CarSettings::ApplyTo(RepairableObject& car) const {
  Set(drivetrain, car.drivetrain);
  Set(power, car.power);
  Set(previewDistances, car.previewDistances);
  Set(distortion, car.distortion);
  Set(roofY, car.roofY);
  Set(wheelChangeAvailable, car.wheelChangeAvailable);
  Set(roofPaintingAvailable, car.roofPaintingAvailable);
  Set(polishOnlyPaintableMesh, car.polishOnlyPaintableMesh);
  Set(overridedMinStagePrecision, car.overridedMinStagePrecision);
}

}  // namespace Gearmend
