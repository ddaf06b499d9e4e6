#pragma once

namespace Gearmend {

// Which wheels the dynamometer turns: FWD wheels 0 and 3, RWD wheels 1 and 2, AWD all four.
enum class Drivetrain : int { FWD = 0, RWD = 1, AWD = 2 };

}  // namespace Gearmend
