#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "content/BodyStyle.h"

namespace gm::content {

// What the catalogue says about one car's shape. The name is the car's resource folder ("Cars/<name>/").
struct CarSpec {
  std::string name;
  BodyStyle style = BodyStyle::Coupe;
  // Small changes of proportions; unset: derived from the name, so two cars of one style still differ.
  std::optional<uint64_t> variant;
  // Whether the car takes part in the wheel phase. When it does not, its wheel markers carry fixed wheels
  // of rim model fixedRim.
  bool wheelChangeAvailable = true;
  int fixedRim = 0;

  uint64_t Variant() const;
};

}  // namespace gm::content
