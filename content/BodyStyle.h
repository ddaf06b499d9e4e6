#pragma once
#include <string>
#include <string_view>

namespace gm::content {

// The families of car bodies the generator can make.
enum class BodyStyle { Coupe = 0, Sedan = 1, Hatchback = 2, Pickup = 3, Van = 4, Roadster = 5 };

constexpr int kBodyStyleCount = 6;

// "coupe", "sedan", "hatchback", "pickup", "van", "roadster".
std::string_view BodyStyleName(BodyStyle style);
// Case-sensitive; false (out unchanged) for an unknown name.
bool ParseBodyStyle(std::string_view name, BodyStyle& out);

}  // namespace gm::content
