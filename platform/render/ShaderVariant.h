#pragma once
#include <cstdint>
#include <string>

namespace gm {

class Material;

// The renderer's one configurable shader, "CustomMobile/Universal": a material's keywords pick its variant,
// compiled from one source with a #define per keyword (lighting model, flat and vertex colour, main texture,
// normal map, cubemap or sky reflections, alpha test, blend or premultiplied blend). Its blend factors and
// depth writing come from the material's "_SrcBlend", "_DstBlend" and "_ZWrite".
class ShaderVariant {
 public:
  static constexpr const char* ShaderName = "CustomMobile/Universal";
  // The keywords the source knows, by bit.
  static constexpr const char* Keywords[] = {
      "LIGHTING_UNLIT", "LIGHTING_VERTEXLIT", "LIGHTING_LAMBERT", "LIGHTING_BLINNPHONG", "LIGHTING_ORENNAYAR",
      "USE_COLOR",      "USE_VC",             "USE_TEXTURE",      "USE_BUMPMAP",         "USE_REFLECTIONS",
      "USE_SKYBOX",     "_ALPHATEST_ON",      "_ALPHABLEND_ON",   "_ALPHAPREMULTIPLY_ON"};
  static constexpr int KeywordCount = static_cast<int>(sizeof(Keywords) / sizeof(Keywords[0]));
  static constexpr uint32_t LightingBits = 0x1F;

  // Whether the material is drawn by this shader.
  static bool Uses(const Material& material);
  // The variant of the material's keywords (unknown keywords are ignored).
  static uint32_t Key(const Material& material);
  // A variant without a lighting model was never prepared (its keywords were not written).
  static bool Prepared(uint32_t key) { return (key & LightingBits) != 0; }
  static bool Unlit(uint32_t key) { return (key & 1u) != 0; }
  // The #define lines of a variant (one lighting model: the first of its keywords).
  static std::string Defines(uint32_t key);
  // The variant's vertex and fragment sources.
  static std::string VertexSource(uint32_t key);
  static std::string FragmentSource(uint32_t key);
};

}  // namespace gm
