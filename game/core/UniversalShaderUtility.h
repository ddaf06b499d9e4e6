#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gm {
class Material;
}

namespace Gearmend {

// The contract between the game's materials and the renderer's one configurable shader: a material names
// the features it wants in a few float properties (a feature bit mask, blend, lighting, colour and
// reflection modes and a cost budget); the utility decides which features fit the budget and writes the
// keywords, blend settings and render queue that the renderer compiles and draws the material by. Content
// materials pass through it when they are made; nothing in play calls it.
class UniversalShaderUtility {
 public:
  static constexpr const char* ShaderName = "CustomMobile/Universal";

  enum class BlendMode : int { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };
  enum class LightingMode : int { Unlit = 0, VertexLit = 1, Lambert = 2, BlinnPhong = 3, OrenNayar = 4 };
  enum class ColorMode : int { Custom = 0, Vertex = 1 };
  enum class ReflectionSource : int { Cubemap = 0, Skybox = 1 };
  enum FeatureFlags : int { None = 0, Color = 1, MainTexture = 2, NormalMap = 4, CubeReflection = 8 };
  enum class FeatureName : int {
    None = 0,
    LightingUnlit = 1,
    LightingVertexLit = 2,
    LightingLambert = 3,
    LightingBlinnPhong = 4,
    LightingOrenNayar = 5,
    Color = 6,
    VertexColor = 7,
    MainTexture = 8,
    NormalMap = 9,
    CubemapReflection = 10,
    SkyboxReflection = 11
  };

  class ShaderFeatureManager {
   public:
    struct ShaderFeature {
      int lodImpact = 0;
      int qualityImpact = 0;  // negative: essential
      FeatureName fallbackFeature = FeatureName::None;
      std::string shaderKeyword;
      bool isEnabled = false;  // requested by the material
      bool isUsed = false;     // kept after budgeting
    };

    std::map<FeatureName, ShaderFeature> shaderFeatures;
    int featureFlags = None;
    BlendMode blendMode = BlendMode::Opaque;
    std::shared_ptr<gm::Material> currentMaterial;

    ShaderFeatureManager();

    // The sum of the costs of every requested feature.
    int MaxCurrentLod() const;
    bool GetFeatureToggleValue(FeatureName feature) const;
    void SetFeatureToggleValue(FeatureName feature, bool state);
    bool IsFeatureEnabled(FeatureName feature) const;
    bool IsFeatureUsed(FeatureName feature) const;
    int GetFeatureLodImpact(FeatureName feature) const;
    int GetFeatureQualityImpact(FeatureName feature) const;
    // Essential features sort above all others: -1 -> 100, -2 -> 200, -3 -> 300.
    int GetFeatureQualitySortingValue(FeatureName feature) const;
    int GetFallbackLodDifference(FeatureName feature) const;

    void UpdateMaterialInstance(const std::shared_ptr<gm::Material>& material);
    // A null material means currentMaterial.
    void ReadFeatures(gm::Material* material = nullptr);
    void OptimizeToLod(int maximumLod);
    void SetAllKeywords(gm::Material* material = nullptr);
    void SetFeatureEnabled(FeatureName feature, bool state);
    void SetKeyword(gm::Material& material, FeatureName feature);
    static void SetupMaterialWithBlendMode(gm::Material& material, BlendMode blendMode);

   private:
    const ShaderFeature* Find(FeatureName feature) const;
  };

  static ShaderFeatureManager& FeatureManager();
  static int NameToFlag(FeatureName feature);
  // The shared materials of every renderer in the loaded scenes that use the shader.
  static std::vector<std::shared_ptr<gm::Material>> FindAllValidMaterials();
  static bool IsUsingMobileUniversalShader(const gm::Material& material);
  static bool IsFeatureEnabled(const gm::Material& material, int flags);
  // What content does with each material it makes: read its request, fit it into its budget and write the
  // keywords and blend settings (a material of another shader is left alone).
  static void Prepare(const std::shared_ptr<gm::Material>& material);
};

}  // namespace Gearmend
