/*
 * Turns a material's stored settings into shader keywords while keeping its feature cost within a
 * limit. Prepare drives the work: ReadFeatures finds what the material asks for, OptimizeToLod
 * drops or replaces features that cost too much, and SetAllKeywords writes the result with the
 * blend state. A single manager is shared by all callers and its flags, blend mode and feature
 * states are overwritten for each material, so one preparation must finish before the next begins.
 */
#include "game/core/UniversalShaderUtility.h"

#include <algorithm>
#include <set>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace Gearmend {

using Manager = UniversalShaderUtility::ShaderFeatureManager;
using Name = UniversalShaderUtility::FeatureName;

namespace {

constexpr const char* kFeatureMask = "_FeatureMask";
constexpr const char* kBlendMode = "_BlendMode";
constexpr const char* kLightMode = "_LightMode";
constexpr const char* kColorMode = "_ColorMode";
constexpr const char* kReflMode = "_ReflMode";
constexpr const char* kLodLimit = "_LodLimit";

int Int(const gm::Material& m, const char* name) {
  return static_cast<int>(m.GetFloat(name, 0));
}

// Alpha counts too: white at half alpha is not pure white and keeps the color feature on.
bool PureWhite(const gm::Color& c) {
  return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1;
}

}  // namespace

Manager::ShaderFeatureManager() {
  // The arguments are cost, value, fallback and keyword. A negative value marks a feature that
  // OptimizeToLod never drops; among the others, a lower value is dropped sooner.
  auto add = [this](Name name, int lod, int quality, Name fallback, const char* keyword) {
    shaderFeatures[name] = ShaderFeature{lod, quality, fallback, keyword, false, false};
  };
  add(Name::LightingUnlit, 100, -1, Name::None, "LIGHTING_UNLIT");
  add(Name::LightingVertexLit, 110, -1, Name::None, "LIGHTING_VERTEXLIT");
  add(Name::LightingLambert, 120, -1, Name::None, "LIGHTING_LAMBERT");
  add(Name::LightingBlinnPhong, 130, 70, Name::LightingLambert, "LIGHTING_BLINNPHONG");
  add(Name::LightingOrenNayar, 140, 70, Name::LightingLambert, "LIGHTING_ORENNAYAR");
  add(Name::Color, 10, -2, Name::None, "USE_COLOR");
  add(Name::VertexColor, 10, -2, Name::None, "USE_VC");
  add(Name::MainTexture, 50, -3, Name::None, "USE_TEXTURE");
  add(Name::NormalMap, 100, 50, Name::None, "USE_BUMPMAP");
  add(Name::CubemapReflection, 50, 30, Name::None, "USE_REFLECTIONS");
  add(Name::SkyboxReflection, 40, 30, Name::None, "USE_SKYBOX");
}

const Manager::ShaderFeature* Manager::Find(FeatureName feature) const {
  auto it = shaderFeatures.find(feature);
  return it == shaderFeatures.end() ? nullptr : &it->second;
}

// Adds up enabled features, not used ones, so the sum is the cost before OptimizeToLod removes
// anything.
int Manager::MaxCurrentLod() const {
  int sum = 0;
  for (const auto& [name, f] : shaderFeatures)
    if (f.isEnabled) sum += f.lodImpact;
  return sum;
}

bool Manager::GetFeatureToggleValue(FeatureName feature) const {
  return (featureFlags & UniversalShaderUtility::NameToFlag(feature)) != 0;
}

// Changes the mask but not the enabled or used states, which follow at the next ReadFeatures.
// Color and VertexColor share one flag, as do the two reflections, so toggling one toggles its
// partner.
void Manager::SetFeatureToggleValue(FeatureName feature, bool state) {
  int flag = UniversalShaderUtility::NameToFlag(feature);
  featureFlags = state ? (featureFlags | flag) : (featureFlags & ~flag);
  if (currentMaterial) currentMaterial->SetFloat(kFeatureMask, static_cast<float>(featureFlags));
}

bool Manager::IsFeatureEnabled(FeatureName feature) const {
  const ShaderFeature* f = Find(feature);
  return f && f->isEnabled;
}

bool Manager::IsFeatureUsed(FeatureName feature) const {
  const ShaderFeature* f = Find(feature);
  return f && f->isUsed;
}

int Manager::GetFeatureLodImpact(FeatureName feature) const {
  const ShaderFeature* f = Find(feature);
  return f ? f->lodImpact : 0;
}

int Manager::GetFeatureQualityImpact(FeatureName feature) const {
  const ShaderFeature* f = Find(feature);
  return f ? f->qualityImpact : 0;
}

// Ranks essential features above optional ones: -1 becomes 100 and -3 becomes 300, while the
// highest optional value in the table is 70.
int Manager::GetFeatureQualitySortingValue(FeatureName feature) const {
  int q = GetFeatureQualityImpact(feature);
  return q > 0 ? q : -100 * q;
}

// The cost saved by falling back: BlinnPhong to Lambert gives 130 - 120 = 10, OrenNayar to Lambert
// 20.
int Manager::GetFallbackLodDifference(FeatureName feature) const {
  const ShaderFeature* f = Find(feature);
  if (!f || f->fallbackFeature == Name::None) return 0;
  return f->lodImpact - GetFeatureLodImpact(f->fallbackFeature);
}

void Manager::UpdateMaterialInstance(const std::shared_ptr<gm::Material>& material) {
  currentMaterial = material;
  ReadFeatures(material.get());
  // Must follow ReadFeatures, because it works on the enabled states set there.
  OptimizeToLod(material ? Int(*material, kLodLimit) : 0);
}

// Marks the feature used as well; OptimizeToLod may later clear that while leaving it enabled.
void Manager::SetFeatureEnabled(FeatureName feature, bool state) {
  auto it = shaderFeatures.find(feature);
  if (it == shaderFeatures.end()) return;
  it->second.isEnabled = state;
  it->second.isUsed = state;
}

void Manager::ReadFeatures(gm::Material* material) {
  gm::Material* m = material ? material : currentMaterial.get();
  if (!m) return;
  featureFlags = Int(*m, kFeatureMask);
  blendMode = static_cast<BlendMode>(Int(*m, kBlendMode));
  const int light = Int(*m, kLightMode), colorMode = Int(*m, kColorMode), reflection = Int(*m, kReflMode);
  const Name lights[] = {Name::LightingUnlit, Name::LightingVertexLit, Name::LightingLambert,
                         Name::LightingBlinnPhong, Name::LightingOrenNayar};
  // At most one lighting feature ends up enabled, and a mode outside 0 to 4 enables none.
  for (int i = 0; i < 5; ++i) SetFeatureEnabled(lights[i], light == i);
  const bool color = (featureFlags & Color) != 0;
  // Mode 0 takes the material's color and mode 1 the vertex colors; any other mode uses neither.
  // Both also need the Color flag.
  if (colorMode == 0) {
    SetFeatureEnabled(Name::Color, !PureWhite(m->GetColor("_Color")) && color);
    SetFeatureEnabled(Name::VertexColor, false);
  } else {
    SetFeatureEnabled(Name::Color, false);
    SetFeatureEnabled(Name::VertexColor, colorMode == 1 && color);
  }
  // Needs both the flag and an assigned texture, so an empty slot does not switch on the keyword.
  SetFeatureEnabled(Name::MainTexture, m->GetTexture("_MainTex") != nullptr && (featureFlags & MainTexture));
  // A normal map needs per-pixel light: Lambert, BlinnPhong or OrenNayar.
  SetFeatureEnabled(Name::NormalMap, m->GetTexture("_BumpMap") != nullptr && (featureFlags & NormalMap) &&
                                         static_cast<unsigned>(light) > 1u);
  const bool reflect = (featureFlags & CubeReflection) != 0;
  if (reflection == 0) {
    SetFeatureEnabled(Name::CubemapReflection, m->GetTexture("_Cube") != nullptr && reflect);
    SetFeatureEnabled(Name::SkyboxReflection, false);
  } else {
    SetFeatureEnabled(Name::CubemapReflection, false);
    SetFeatureEnabled(Name::SkyboxReflection, reflection == 1 && reflect);
  }
}

// Drops the cheapest-valued features until the cost fits. With BlinnPhong (130), NormalMap (100)
// and MainTexture (50) the sum is 280; for a limit of 200, MainTexture stays as essential,
// NormalMap goes, and 180 fits, so BlinnPhong stays. A limit of 0 has no special meaning: it drops
// every optional feature. Essential ones can still leave the sum above the limit.
void Manager::OptimizeToLod(int maximumLod) {
  std::vector<std::pair<Name, ShaderFeature*>> requested;
  int sum = 0;
  for (auto& [name, f] : shaderFeatures) {
    f.isUsed = f.isEnabled;
    if (!f.isEnabled) continue;
    requested.emplace_back(name, &f);
    sum += f.lodImpact;
  }
  if (sum <= maximumLod) return;
  // The least valuable go first; essential features (negative impact) sort ahead and always stay.
  std::stable_sort(requested.begin(), requested.end(),
                   [](const auto& a, const auto& b) { return a.second->qualityImpact < b.second->qualityImpact; });
  bool fits = false;
  for (auto& [name, f] : requested) {
    if (fits || f->qualityImpact < 0) {
      f->isUsed = true;
      continue;
    }
    f->isUsed = false;
    int fallbackCost = 0;
    if (f->fallbackFeature != Name::None) {
      // The fallback becomes used without being enabled, so isEnabled keeps showing what the
      // material asked for. Its own cost is charged against the saving.
      shaderFeatures[f->fallbackFeature].isUsed = true;
      fallbackCost = shaderFeatures[f->fallbackFeature].lodImpact;
    }
    sum -= f->lodImpact - fallbackCost;
    fits = sum <= maximumLod;
  }
}

// Unused keywords are disabled explicitly, since the material may still carry them from an earlier
// preparation.
void Manager::SetKeyword(gm::Material& material, FeatureName feature) {
  const ShaderFeature* f = Find(feature);
  if (!f) return;
  if (f->isUsed)
    material.EnableKeyword(f->shaderKeyword);
  else
    material.DisableKeyword(f->shaderKeyword);
}

void Manager::SetAllKeywords(gm::Material* material) {
  gm::Material* m = material ? material : currentMaterial.get();
  if (!m) return;
  SetupMaterialWithBlendMode(*m, blendMode);
  // Reaches all eleven table entries only while their enumerators run from 1 to 11; SetKeyword
  // skips a number that has no entry.
  for (int i = 1; i <= 11; ++i) SetKeyword(*m, static_cast<Name>(i));
  // Writes the requested flags, not the reduced set, so a feature dropped for cost can return when
  // the limit is raised.
  m->SetFloat(kFeatureMask, static_cast<float>(featureFlags));
}

void Manager::SetupMaterialWithBlendMode(gm::Material& material, BlendMode mode) {
  struct Row {
    const char* renderType;
    int src, dst, zWrite;
    bool alphaTest, alphaBlend, alphaPremultiply;
    int queue;
  };
  // Rows are indexed by the BlendMode value, so their order must match that enumeration. The two
  // Transparent rows turn depth writing off and use a later queue, 3000 against 2450 for the
  // cutout.
  static constexpr Row rows[] = {{"", 1, 0, 1, false, false, false, -1},
                                 {"TransparentCutout", 1, 0, 1, true, false, false, 2450},
                                 {"Transparent", 5, 10, 0, false, true, false, 3000},
                                 {"Transparent", 1, 10, 0, false, false, true, 3000}};
  int index = static_cast<int>(mode);
  // An unknown mode leaves the material's blend state as it was.
  if (index < 0 || index > 3) return;
  const Row& r = rows[index];
  material.SetOverrideTag("RenderType", r.renderType);
  material.SetFloat("_SrcBlend", static_cast<float>(r.src));
  material.SetFloat("_DstBlend", static_cast<float>(r.dst));
  material.SetFloat("_ZWrite", static_cast<float>(r.zWrite));
  auto keyword = [&material](const char* k, bool on) {
    if (on)
      material.EnableKeyword(k);
    else
      material.DisableKeyword(k);
  };
  // No row sets more than one of these, and the others are switched off, so changing mode leaves
  // no old alpha keyword behind.
  keyword("_ALPHATEST_ON", r.alphaTest);
  keyword("_ALPHABLEND_ON", r.alphaBlend);
  keyword("_ALPHAPREMULTIPLY_ON", r.alphaPremultiply);
  material.SetRenderQueue(r.queue);
}

// ---- the utility ----

UniversalShaderUtility::ShaderFeatureManager& UniversalShaderUtility::FeatureManager() {
  static ShaderFeatureManager manager;
  return manager;
}

int UniversalShaderUtility::NameToFlag(FeatureName feature) {
  switch (feature) {
    case Name::Color:
    case Name::VertexColor:
      return Color;
    case Name::MainTexture:
      return MainTexture;
    case Name::NormalMap:
      return NormalMap;
    case Name::CubemapReflection:
    case Name::SkyboxReflection:
      return CubeReflection;
    default:
      return None;
  }
}

std::vector<std::shared_ptr<gm::Material>> UniversalShaderUtility::FindAllValidMaterials() {
  std::vector<std::shared_ptr<gm::Material>> out;
  // Renderers often share a material; tracking addresses lists each one once, in the order first
  // met.
  std::set<const gm::Material*> seen;
  gm::Engine* engine = gm::Engine::Current();
  if (!engine) return out;
  for (gm::SceneObject* root : engine->RootObjects())
    for (gm::MeshRenderer* r : root->GetComponentsInChildren<gm::MeshRenderer>(true))
      for (const auto& m : r->materials())
        if (m && IsUsingMobileUniversalShader(*m) && seen.insert(m.get()).second) out.push_back(m);
  return out;
}

bool UniversalShaderUtility::IsUsingMobileUniversalShader(const gm::Material& material) {
  return material.shader() == ShaderName;
}

// True when at least one of the given flags is set. It reads the stored mask, so it can be true
// for a feature dropped for cost or lacking its texture.
bool UniversalShaderUtility::IsFeatureEnabled(const gm::Material& material, int flags) {
  if (!IsUsingMobileUniversalShader(material)) {
    gm::Console::Error("This material doesn't use mobile universal shader!");
    return false;
  }
  return (Int(material, kFeatureMask) & flags) != 0;
}

void UniversalShaderUtility::Prepare(const std::shared_ptr<gm::Material>& material) {
  if (!material || !IsUsingMobileUniversalShader(*material)) return;
  ShaderFeatureManager& manager = FeatureManager();
  manager.UpdateMaterialInstance(material);
  // Called without an argument, it works on currentMaterial, so the reset must come after it.
  manager.SetAllKeywords();
  // The manager keeps no material between preparations.
  manager.currentMaterial.reset();
}

}  // namespace Gearmend
