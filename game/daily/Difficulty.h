#pragma once

namespace Gearmend {

// How hard a daily quest is; the i-th quest of a day has difficulty i mod count.
enum class Difficulty { easy = 0, medium = 1, hard = 2, count = 3 };

const char* ToString(Difficulty d);

}  // namespace Gearmend
