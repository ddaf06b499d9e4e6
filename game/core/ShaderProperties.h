#pragma once

namespace Gearmend {

// Material properties are identified by name on this engine.
struct ShaderProperties {
  static constexpr const char* Glossiness = "_Glossiness";
  static constexpr const char* Metallic = "_Metallic";
};

}  // namespace Gearmend
