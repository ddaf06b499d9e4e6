/*
 * Gives three paint finishes fixed integer values from 0 to 2.
 */
#pragma once

namespace Gearmend {

enum class PaintType : int { Solid = 0, Metallic = 1, Matte = 2 };

}  // namespace Gearmend
