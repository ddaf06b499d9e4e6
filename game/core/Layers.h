#pragma once

namespace Gearmend {

// The layer numbers of the game's named layers, looked up once per run on first use (-1 when undefined).
class Layers {
 public:
  static int Default();
  static int Environment();
  static int Preview();
  static int Tool();
  static int Shadow();
};

}  // namespace Gearmend
