/*
 * Tests how the numbers, colour and textures set on a material turn into shader keywords and blend
 * state. The request goes in as float properties: lighting, colour and reflection modes, a bit
 * mask of wanted features and a cost limit. Prepare then does the whole conversion in one call,
 * while a local ShaderFeatureManager lets a test look between its two steps,
 * UpdateMaterialInstance and then SetAllKeywords. The expected costs, ranks and fallbacks in the
 * first test are the figures from which the budget results follow.
 */
#include "game/core/UniversalShaderUtility.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace Gearmend::test {
namespace {

using U = UniversalShaderUtility;
using F = U::FeatureName;

// A material of the shader with its request.
std::shared_ptr<gm::Material> Request(int light, int colorMode, int reflection, int mask, int budget,
                                      gm::Color color = gm::Color(0.5f, 0.2f, 0.1f, 1)) {
  // The shader name matters: the feature queries answer false for a material made with another
  // shader, whatever its mask holds.
  auto m = std::make_shared<gm::Material>(U::ShaderName);
  m->SetFloat("_LightMode", static_cast<float>(light));
  m->SetFloat("_ColorMode", static_cast<float>(colorMode));
  m->SetFloat("_ReflMode", static_cast<float>(reflection));
  // The mask is a sum of feature bits kept in a float, so 9 asks for colour (1) and reflection
  // (8).
  m->SetFloat("_FeatureMask", static_cast<float>(mask));
  m->SetFloat("_LodLimit", static_cast<float>(budget));
  // Mode 0 is the plain case with no _ALPHA keyword; the blend test overwrites it.
  m->SetFloat("_BlendMode", 0);
  m->SetColor("_Color", color);
  return m;
}

// Leaves out keywords that begin with _ALPHA, which belong to the blend mode, so that the feature
// tests compare features alone. The set makes the order in which keywords were enabled irrelevant.
std::set<std::string> FeatureKeywords(const gm::Material& m) {
  std::set<std::string> out;
  for (const std::string& k : m.keywords())
    if (k.rfind("_ALPHA", 0) != 0) out.insert(k);
  return out;
}

// Pins every entry of the table, as a changed cost or rank would shift which features survive a
// budget. Several features share a bit: both colour kinds use 1 and both reflections use 8, so the
// mode properties must choose between them. Lighting has no bit and is chosen by mode alone.
TEST(UniversalShaderUtilityTest, TheFeatureTableIsTheShadersContract) {
  struct Row {
    F name;
    const char* keyword;
    int lod, quality;
    F fallback;
    int flag, sorting, fallbackDifference;
  } rows[] = {
      {F::LightingUnlit, "LIGHTING_UNLIT", 100, -1, F::None, 0, 100, 0},
      {F::LightingVertexLit, "LIGHTING_VERTEXLIT", 110, -1, F::None, 0, 100, 0},
      {F::LightingLambert, "LIGHTING_LAMBERT", 120, -1, F::None, 0, 100, 0},
      {F::LightingBlinnPhong, "LIGHTING_BLINNPHONG", 130, 70, F::LightingLambert, 0, 70, 10},
      {F::LightingOrenNayar, "LIGHTING_ORENNAYAR", 140, 70, F::LightingLambert, 0, 70, 20},
      {F::Color, "USE_COLOR", 10, -2, F::None, 1, 200, 0},
      {F::VertexColor, "USE_VC", 10, -2, F::None, 1, 200, 0},
      {F::MainTexture, "USE_TEXTURE", 50, -3, F::None, 2, 300, 0},
      {F::NormalMap, "USE_BUMPMAP", 100, 50, F::None, 4, 50, 0},
      {F::CubemapReflection, "USE_REFLECTIONS", 50, 30, F::None, 8, 30, 0},
      {F::SkyboxReflection, "USE_SKYBOX", 40, 30, F::None, 8, 30, 0},
  };
  U::ShaderFeatureManager manager;
  ASSERT_EQ(manager.shaderFeatures.size(), std::size(rows));
  // The map is walked in step with the rows, so an entry inserted out of order fails on its name.
  auto it = manager.shaderFeatures.begin();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keyword);
    EXPECT_EQ(it->first, r.name) << "filled in the table's order";
    const auto& f = it->second;
    EXPECT_EQ(f.shaderKeyword, r.keyword);
    EXPECT_EQ(f.lodImpact, r.lod);
    EXPECT_EQ(manager.GetFeatureLodImpact(r.name), r.lod);
    EXPECT_EQ(manager.GetFeatureQualityImpact(r.name), r.quality);
    EXPECT_EQ(f.fallbackFeature, r.fallback);
    EXPECT_EQ(U::NameToFlag(r.name), r.flag);
    // A positive quality is its own rank, while a negative one ranks as its size times 100: -1
    // gives 100 and -3 gives 300. Low ranks are dropped first, which places the negative ones
    // behind all optional features.
    EXPECT_EQ(manager.GetFeatureQualitySortingValue(r.name), r.sorting);
    // This is what falling back saves: OrenNayar at 140 over Lambert at 120 gives 20, and a
    // feature without a fallback gives 0.
    EXPECT_EQ(manager.GetFallbackLodDifference(r.name), r.fallbackDifference);
    ++it;
  }
  EXPECT_EQ(U::NameToFlag(F::None), 0);
  // None is accepted by the lookups and counts as free and disabled, so a missing fallback needs
  // no special case here.
  EXPECT_EQ(manager.GetFeatureQualityImpact(F::None), 0);
  EXPECT_EQ(manager.GetFeatureLodImpact(F::None), 0);
  EXPECT_FALSE(manager.IsFeatureEnabled(F::None));
  EXPECT_EQ(U::NameToFlag(static_cast<F>(12)), 0);
}

TEST(UniversalShaderUtilityTest, AMaterialsRequestBecomesItsKeywords) {
  auto texture = std::make_shared<gm::Texture2D>(2, 2);
  // A feature needs more than its mask bit: colour must not be white, textures must be present,
  // and a normal map also needs lighting above vertex-lit. Mode values outside the known ones
  // select nothing instead of falling back to a neighbour.
  struct Case {
    const char* what;
    int light, colorMode, reflection, mask;
    bool white, mainTex, bumpMap, cube;
    std::set<std::string> keywords;
  } cases[] = {
      {"unlit flat colour", 0, 0, 1, 1, false, false, false, false, {"LIGHTING_UNLIT", "USE_COLOR"}},
      {"a white colour is no feature", 2, 0, 1, 1, true, false, false, false, {"LIGHTING_LAMBERT"}},
      {"colour bit off", 2, 0, 1, 0, false, false, false, false, {"LIGHTING_LAMBERT"}},
      {"vertex colour", 3, 1, 1, 9, false, false, false, false, {"LIGHTING_BLINNPHONG", "USE_VC", "USE_SKYBOX"}},
      {"colour mode beyond vertex", 3, 2, 1, 1, false, false, false, false, {"LIGHTING_BLINNPHONG"}},
      {"texture present and asked", 4, 0, 1, 3, false, true, false, false,
       {"LIGHTING_ORENNAYAR", "USE_COLOR", "USE_TEXTURE"}},
      {"texture asked, none present", 2, 0, 1, 2, false, false, false, false, {"LIGHTING_LAMBERT"}},
      {"normal map lit per pixel", 2, 0, 1, 4, false, false, true, false, {"LIGHTING_LAMBERT", "USE_BUMPMAP"}},
      {"no normal map when unlit", 0, 0, 1, 4, false, false, true, false, {"LIGHTING_UNLIT"}},
      {"no normal map when vertex-lit", 1, 0, 1, 4, false, false, true, false, {"LIGHTING_VERTEXLIT"}},
      {"cubemap present", 3, 0, 0, 8, false, false, false, true, {"LIGHTING_BLINNPHONG", "USE_REFLECTIONS"}},
      {"cubemap missing", 3, 0, 0, 8, false, false, false, false, {"LIGHTING_BLINNPHONG"}},
      {"reflection source beyond skybox", 3, 0, 2, 8, false, false, false, true, {"LIGHTING_BLINNPHONG"}},
      {"unknown lighting", 7, 0, 1, 0, false, false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A limit of 1000 is above the dearest possible sum, 140 + 10 + 50 + 100 + 50 = 350, so
    // nothing here is lost to the budget.
    auto m = Request(c.light, c.colorMode, c.reflection, c.mask, 1000,
                     c.white ? gm::Color::White() : gm::Color(0.2f, 0.4f, 0.6f, 1));
    if (c.mainTex) m->SetTexture("_MainTex", texture);
    if (c.bumpMap) m->SetTexture("_BumpMap", texture);
    // The same flat texture serves in every slot, because only its presence decides the keywords.
    if (c.cube) m->SetTexture("_Cube", texture);
    // A stale keyword from an earlier setting goes.
    m->EnableKeyword("USE_BUMPMAP");
    U::Prepare(m);
    EXPECT_EQ(FeatureKeywords(*m), c.keywords);
    // The request itself survives: a feature that could not be used keeps its bit, so adding the
    // missing texture and preparing again can bring it in.
    EXPECT_EQ(m->GetFloat("_FeatureMask"), static_cast<float>(c.mask));
    // The shared manager must let go of the material once Prepare is done.
    EXPECT_EQ(U::FeatureManager().currentMaterial, nullptr);
  }
}

TEST(UniversalShaderUtilityTest, ABudgetDropsTheLeastValuableFeaturesFirst) {
  auto texture = std::make_shared<gm::Texture2D>(2, 2);
  // BlinnPhong 130, normal map 100, texture 50, cubemap 50: 330.
  struct Case {
    int budget;
    std::set<std::string> used;
  } cases[] = {
      {330, {"LIGHTING_BLINNPHONG", "USE_BUMPMAP", "USE_TEXTURE", "USE_REFLECTIONS"}},
      {300, {"LIGHTING_BLINNPHONG", "USE_BUMPMAP", "USE_TEXTURE"}},
      // 280 after the reflections, still too much; 180 after the normal map fits, so BlinnPhong stays.
      {250, {"LIGHTING_BLINNPHONG", "USE_TEXTURE"}},
      {180, {"LIGHTING_BLINNPHONG", "USE_TEXTURE"}},
      // At 170 BlinnPhong falls back to Lambert too (170 fits).
      {170, {"LIGHTING_LAMBERT", "USE_TEXTURE"}},
      // Nothing fits: the essential texture stays, the rest goes, lighting falls back to Lambert.
      {0, {"LIGHTING_LAMBERT", "USE_TEXTURE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    auto m = Request(3, 0, 0, 2 | 4 | 8, c.budget, gm::Color::White());
    m->SetTexture("_MainTex", texture);
    m->SetTexture("_BumpMap", texture);
    m->SetTexture("_Cube", texture);
    // A local manager is used instead of Prepare because its state has to be read before and after
    // the keywords are set.
    U::ShaderFeatureManager manager;
    manager.UpdateMaterialInstance(m);
    // The maximum is the cost of everything asked for and available, so it is 330 for each budget,
    // even 0.
    EXPECT_EQ(manager.MaxCurrentLod(), 330);
    EXPECT_TRUE(manager.IsFeatureEnabled(F::NormalMap));
    manager.SetAllKeywords();
    EXPECT_EQ(FeatureKeywords(*m), c.used);
    // Enabled means requested and possible, used means kept after the budget. Lambert was not
    // requested here, so it is used only when BlinnPhong has fallen back to it.
    EXPECT_EQ(manager.IsFeatureUsed(F::LightingLambert), c.used.count("LIGHTING_LAMBERT") == 1);
  }
  // Essential features stay whatever the budget: an OrenNayar material with colour and texture at 0.
  auto m = Request(4, 1, 1, 1 | 2 | 8, 0);
  m->SetTexture("_MainTex", texture);
  U::Prepare(m);
  // The request costs 140 + 10 + 50 + 40 = 240. Dropping the skybox leaves 200 and falling back to
  // Lambert leaves 180, which is still over 0, yet colour and texture remain.
  EXPECT_EQ(FeatureKeywords(*m), (std::set<std::string>{"LIGHTING_LAMBERT", "USE_VC", "USE_TEXTURE"}));
}

TEST(UniversalShaderUtilityTest, BlendModesSetTheBlendAndTheQueue) {
  struct Case {
    int mode;
    const char* renderType;
    float src, dst, zWrite;
    bool test, blend, premultiply;
    int queue;
  } cases[] = {{0, "", 1, 0, 1, false, false, false, -1},
               {1, "TransparentCutout", 1, 0, 1, true, false, false, 2450},
               {2, "Transparent", 5, 10, 0, false, true, false, 3000},
               {3, "Transparent", 1, 10, 0, false, false, true, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto m = Request(2, 0, 1, 1, 1000);
    m->SetFloat("_BlendMode", static_cast<float>(c.mode));
    // What an earlier mode left is replaced.
    U::ShaderFeatureManager::SetupMaterialWithBlendMode(*m, U::BlendMode::Fade);
    // Fade has already enabled _ALPHABLEND_ON, so with this one two keywords are left over, and
    // each mode must clear those it does not use.
    m->EnableKeyword("_ALPHATEST_ON");
    U::Prepare(m);
    // The "?" is returned when the tag is absent, which tells mode 0's empty tag apart from no tag
    // at all.
    EXPECT_EQ(m->GetTag("RenderType", "?"), c.renderType);
    EXPECT_EQ(m->GetFloat("_SrcBlend"), c.src);
    EXPECT_EQ(m->GetFloat("_DstBlend"), c.dst);
    EXPECT_EQ(m->GetFloat("_ZWrite"), c.zWrite);
    EXPECT_EQ(m->IsKeywordEnabled("_ALPHATEST_ON"), c.test);
    EXPECT_EQ(m->IsKeywordEnabled("_ALPHABLEND_ON"), c.blend);
    EXPECT_EQ(m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), c.premultiply);
    EXPECT_EQ(m->renderQueue(), c.queue);
  }
  // Any other mode changes nothing.
  auto m = Request(2, 0, 1, 1, 1000);
  // An arbitrary queue that none of the modes sets, so that any write to it would show.
  m->SetRenderQueue(1234);
  U::ShaderFeatureManager::SetupMaterialWithBlendMode(*m, static_cast<U::BlendMode>(9));
  EXPECT_EQ(m->renderQueue(), 1234);
  EXPECT_FALSE(m->HasProperty("_SrcBlend"));
  EXPECT_EQ(m->GetTag("RenderType", "?"), "?");
}

TEST(UniversalShaderUtilityTest, FeatureBitsAreReadAndWrittenOnTheMaterial) {
  auto m = Request(2, 0, 1, 1 | 8, 1000);
  EXPECT_TRUE(U::IsFeatureEnabled(*m, U::Color));
  // One matching bit is enough: the mask is 9, so the reflection bit answers for the pair although
  // the texture bit is clear. The next pair, 2 and 4, has no bit in common with 9.
  EXPECT_TRUE(U::IsFeatureEnabled(*m, U::MainTexture | U::CubeReflection));
  EXPECT_FALSE(U::IsFeatureEnabled(*m, U::MainTexture | U::NormalMap));
  gm::Material other("Standard");
  // All four feature bits are set, so only the shader check can make the answer false.
  other.SetFloat("_FeatureMask", 15);
  EXPECT_FALSE(U::IsFeatureEnabled(other, U::Color)) << "another shader's material has no features";
  EXPECT_TRUE(U::IsUsingMobileUniversalShader(*m));
  EXPECT_FALSE(U::IsUsingMobileUniversalShader(other));

  U::ShaderFeatureManager manager;
  manager.UpdateMaterialInstance(m);
  EXPECT_TRUE(manager.GetFeatureToggleValue(F::SkyboxReflection));
  manager.SetFeatureToggleValue(F::NormalMap, true);
  manager.SetFeatureToggleValue(F::VertexColor, false);
  // Starting from 9, adding the normal map gives 13 and clearing the shared colour bit leaves 12.
  // The toggles write straight to the material, without SetAllKeywords.
  EXPECT_EQ(m->GetFloat("_FeatureMask"), 4 + 8);
  EXPECT_TRUE(manager.GetFeatureToggleValue(F::NormalMap));
  EXPECT_FALSE(manager.GetFeatureToggleValue(F::Color)) << "colour and vertex colour share a bit";
}

TEST(UniversalShaderUtilityTest, TheMaterialsOfTheLoadedScenesAreFound) {
  gm::Engine engine;
  auto universal = Request(2, 0, 1, 1, 1000);
  auto standard = std::make_shared<gm::Material>("Standard");
  gm::SceneObject* a = gm::SceneObject::Create("a");
  a->AddComponent<gm::MeshRenderer>()->SetMaterials({universal, standard});
  gm::SceneObject* b = gm::SceneObject::Create("b", &a->transform());
  b->SetActive(false);
  // The child shares its parent's material, which must still be listed once; the Standard material
  // is filtered out by its shader.
  b->AddComponent<gm::MeshRenderer>()->SetMaterials({universal});
  auto found = U::FindAllValidMaterials();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], universal);
}

}  // namespace
}  // namespace Gearmend::test
