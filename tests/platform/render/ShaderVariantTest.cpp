/*
 * Checks how a material's keywords pick a shader variant, first as generated text and then as
 * rendered pixels. Universal builds a material from a keyword list and Centre renders the camera
 * and reads one pixel, so a case in the drawing test comes down to a material and an expected
 * colour. That test keeps one scene and swaps the material on the front quad. The last test
 * compares regions of a whole rendered sphere instead, because the Fresnel effect shows only as a
 * difference between places.
 */
#include "platform/render/ShaderVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

namespace gm {
namespace {

using testing::MakeQuad;
using testing::MakeRenderable;
using testing::MakeSphere;

// The colour is set whether or not USE_COLOR is among the keywords. That lets LIGHTING_UNLIT alone
// prove that an unused colour is ignored: the material holds red, yet white is expected.
std::shared_ptr<Material> Universal(std::initializer_list<const char*> keywords, Color color = Color(1, 0, 0, 1)) {
  auto m = std::make_shared<Material>(ShaderVariant::ShaderName);
  for (const char* k : keywords) m->EnableKeyword(k);
  m->SetColor(color);
  return m;
}

// An ASSERT macro returns without a value and would not compile in this function, so EXPECT
// records the failure and goes on. The pixel starts as zeros, so a failed read compares as
// transparent black, not as leftover memory.
Color32 Centre(Camera& camera, const std::shared_ptr<RenderTexture>& rt) {
  EXPECT_TRUE(camera.Render());
  Color32 c{};
  EXPECT_TRUE(Renderer::Get().ReadPixels(rt.get(), rt->width() / 2, rt->height() / 2, 1, 1, &c));
  return c;
}

TEST(ShaderVariantTest, AVariantDefinesItsKeywordsAndOneLightingModel) {
  Material m(ShaderVariant::ShaderName);
  // The shader name alone is not enough: with no keyword enabled, the key does not count as
  // prepared.
  EXPECT_FALSE(ShaderVariant::Prepared(ShaderVariant::Key(m)));
  m.EnableKeyword("USE_VC");
  // Two lighting models are on at once and only LIGHTING_LAMBERT reaches the defines.
  // SOMETHING_ELSE is dropped, and the order of enabling does not matter: USE_VC goes in first but
  // comes out second.
  m.EnableKeyword("LIGHTING_LAMBERT");
  m.EnableKeyword("LIGHTING_BLINNPHONG");
  m.EnableKeyword("_ALPHABLEND_ON");
  m.EnableKeyword("SOMETHING_ELSE");
  uint32_t key = ShaderVariant::Key(m);
  EXPECT_TRUE(ShaderVariant::Prepared(key));
  EXPECT_FALSE(ShaderVariant::Unlit(key));
  EXPECT_EQ(ShaderVariant::Defines(key), "#define LIGHTING_LAMBERT\n#define USE_VC\n#define _ALPHABLEND_ON\n");
  // With position 0, rfind can match only at the start, so this is a prefix test. GLSL needs
  // #version ahead of the other directives, so the defines have to follow it.
  EXPECT_EQ(ShaderVariant::FragmentSource(key).rfind("#version 330 core\n#define LIGHTING_LAMBERT\n", 0), 0u);
  EXPECT_TRUE(ShaderVariant::Uses(m));
  EXPECT_FALSE(ShaderVariant::Uses(Material("Standard")));
}

// A quad filling the middle of the picture, over a blue back, drawn by each variant.
TEST(ShaderVariantTest, EachVariantDrawsWhatItsKeywordsSay) {
  Engine engine;
  GM_REQUIRE_GL();
  auto back = Universal({"LIGHTING_UNLIT", "USE_COLOR"}, Color(0, 0, 1, 1));
  MakeRenderable("back", MakeQuad(8, 8), {back})->transform().SetPosition({0, 0, 2});
  // The yellow vertex colour shows only in variants with USE_VC. The back's material is a
  // placeholder until the loops below set their own.
  auto* front = MakeRenderable("front", MakeQuad(2, 2, Color(1, 1, 0, 1)), {back});
  auto* sun = SceneObject::Create("sun")->AddComponent<Light>();
  sun->transform().SetEulerAngles({0, 0, 0});  // straight at the quad
  sun->SetIntensity(2);
  auto rt = std::make_shared<RenderTexture>(16, 16);
  auto* cam = SceneObject::Create("camera")->AddComponent<Camera>();
  cam->transform().SetPosition({0, 0, -3});
  cam->SetTargetTexture(rt);
  // All texels are equal, so filtering and texture coordinates cannot change the result: 0.2 * 255
  // = 51 and 0.4 * 255 = 102.
  auto blueTexture = std::make_shared<Texture2D>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) blueTexture->SetPixel(x, y, Color(0.2f, 0.4f, 1, 1));
  blueTexture->Apply();

  struct Case {
    const char* what;
    std::shared_ptr<Material> material;
    int r, g, b;  // expected, -1: anything; checks below say more
    int tolerance;
  };
  auto textured = Universal({"LIGHTING_UNLIT", "USE_TEXTURE"});
  textured->SetTexture("_MainTex", blueTexture);
  // The two cutoff materials differ only in alpha, 0.3 and 0.7 around a cutoff of 0.5. The first
  // must leave the back visible, the second must cover it with full, unblended red.
  auto cut = Universal({"LIGHTING_UNLIT", "USE_COLOR", "_ALPHATEST_ON"}, Color(1, 0, 0, 0.3f));
  cut->SetFloat("_Cutoff", 0.5f);
  auto kept = Universal({"LIGHTING_UNLIT", "USE_COLOR", "_ALPHATEST_ON"}, Color(1, 0, 0, 0.7f));
  kept->SetFloat("_Cutoff", 0.5f);
  auto fade = Universal({"LIGHTING_UNLIT", "USE_COLOR", "_ALPHABLEND_ON"}, Color(1, 0, 0, 0.5f));
  auto premultiplied = Universal({"LIGHTING_UNLIT", "USE_COLOR", "_ALPHAPREMULTIPLY_ON"}, Color(1, 0, 0, 0.5f));
  // Blend factors come from the material: one and one-minus-source-alpha over a straight (not premultiplied)
  // colour add the full red to half the back.
  auto added = Universal({"LIGHTING_UNLIT", "USE_COLOR", "_ALPHABLEND_ON"}, Color(1, 0, 0, 0.5f));
  // Blending reads the colour already in the target, so these three depend on the back being drawn
  // before them.
  for (auto* m : {fade.get(), premultiplied.get(), added.get()}) {
    m->SetRenderQueue(3000);
    m->SetFloat("_ZWrite", 0);
  }
  // Here the blend factors apply the alpha: red gives 255 * 0.5, about 128, and the back keeps
  // about 127 of its blue.
  fade->SetFloat("_SrcBlend", 5);
  fade->SetFloat("_DstBlend", 10);
  // The source factor is one, so red can reach the expected 128 only if the shader itself
  // multiplies the colour by its alpha of 0.5. The same factors without _ALPHAPREMULTIPLY_ON give
  // 255 in the added case.
  premultiplied->SetFloat("_SrcBlend", 1);
  premultiplied->SetFloat("_DstBlend", 10);
  added->SetFloat("_SrcBlend", 1);
  added->SetFloat("_DstBlend", 10);
  // Where both colours apply they multiply per channel: yellow (1, 1, 0) times cyan (0, 1, 1)
  // leaves (0, 1, 0), pure green.
  const Case cases[] = {
      {"flat colour", Universal({"LIGHTING_UNLIT", "USE_COLOR"}), 255, 0, 0, 1},
      {"vertex colour only", Universal({"LIGHTING_UNLIT", "USE_VC"}), 255, 255, 0, 1},
      {"vertex colour times colour", Universal({"LIGHTING_UNLIT", "USE_VC", "USE_COLOR"}, Color(0, 1, 1, 1)), 0,
       255, 0, 1},
      {"no colour feature", Universal({"LIGHTING_UNLIT"}), 255, 255, 255, 1},
      {"main texture", textured, 51, 102, 255, 2},
      {"alpha below the cutoff", cut, 0, 0, 255, 1},
      {"alpha above the cutoff", kept, 255, 0, 0, 1},
      {"fade", fade, 128, 0, 127, 2},
      {"premultiplied", premultiplied, 128, 0, 127, 2},
      {"factors from the material", added, 255, 0, 127, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    front->GetComponent<MeshRenderer>()->SetMaterial(c.material);
    Color32 px = Centre(*cam, rt);
    EXPECT_NEAR(px.r, c.r, c.tolerance);
    EXPECT_NEAR(px.g, c.g, c.tolerance);
    EXPECT_NEAR(px.b, c.b, c.tolerance);
  }

  // Lit models: the light facing the quad brightens it beyond the ambient; each model its own look.
  auto cube = std::make_shared<Texture2D>(4, 2);
  // The map is pure green while the materials below have only red, so green in the pixel must come
  // from a reflection or a highlight.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) cube->SetPixel(x, y, Color(0, 1, 0, 1));
  cube->Apply();
  auto bumps = std::make_shared<Texture2D>(2, 2);
  // Read as a normal map, (0.5, 0.5, 1) stands for an almost unbent normal, so USE_BUMPMAP is
  // exercised without tilting the surface.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) bumps->SetPixel(x, y, Color(0.5f, 0.5f, 1, 1));
  bumps->Apply();
  // Set by the LIGHTING_UNLIT pass, which has to stay first in the list because the other models
  // are compared with it. Its red is 0.5 * 255, about 128, so a lit model must exceed about 148.
  int unlitRed = 0;
  for (const char* model :
       {"LIGHTING_UNLIT", "LIGHTING_VERTEXLIT", "LIGHTING_LAMBERT", "LIGHTING_BLINNPHONG", "LIGHTING_ORENNAYAR"}) {
    SCOPED_TRACE(model);
    auto m = Universal({model, "USE_COLOR", "USE_BUMPMAP", "USE_REFLECTIONS"}, Color(0.5f, 0, 0, 1));
    m->SetTexture("_BumpMap", bumps);
    m->SetTexture("_Cube", cube);
    m->SetFloat("_Glossiness", 0.8f);
    front->GetComponent<MeshRenderer>()->SetMaterial(m);
    Color32 px = Centre(*cam, rt);
    EXPECT_GT(px.r, 100) << "drawn over the blue back";
    if (std::string(model) == "LIGHTING_UNLIT") {
      unlitRed = px.r;
      EXPECT_NEAR(px.r, 128, 1);
      EXPECT_EQ(px.g, 0) << "no reflection without light";
    } else {
      EXPECT_GT(px.r, unlitRed + 20) << "the light adds to the colour";
    }
    // Light and camera both face the quad head on, so the half vector lies along the normal at the
    // centre, where the Blinn-Phong highlight peaks.
    if (std::string(model) == "LIGHTING_BLINNPHONG") {
      EXPECT_GT(px.g, 100) << "a white highlight where the light meets the eye";
    } else {
      EXPECT_LT(px.g, 40) << "no highlight";
    }
  }
  // Eight variants come from the first loop and five from the second. The back shares the flat
  // colour variant, the two cutoff cases share one, and so do fade and added, since values such as
  // _Cutoff and the blend factors do not make a new variant.
  EXPECT_EQ(Renderer::Get().stats().shaderVariants, 13);
}

// Paint reflects its surroundings more towards the silhouette than where it faces the eye (the Fresnel
// term): a black, glossy, non-metallic sphere under even surroundings and no light shows only that term,
// a few percent facing the camera and much more at its rim. Dropped, the rim is as dark as the middle;
// flipped, the middle is the brighter.
TEST(ShaderVariantTest, GlossyPaintReflectsMoreAtTheRimThanFacingTheEye) {
  Engine engine;
  GM_REQUIRE_GL();
  // Sky and ground are equal, so no ambient gradient can pass for a difference between rim and
  // middle.
  RenderSettings::SetAmbientSky(Color(1, 1, 1, 1));
  RenderSettings::SetAmbientGround(Color(1, 1, 1, 1));
  auto white = std::make_shared<Texture2D>(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) white->SetPixel(x, y, Color(1, 1, 1, 1));
  white->Apply();
  auto paint = Universal({"LIGHTING_BLINNPHONG", "USE_COLOR", "USE_REFLECTIONS"}, Color(0, 0, 0, 1));
  paint->SetTexture("_Cube", white);
  auto builtIn = std::make_shared<Material>();
  builtIn->SetColor(Color(0, 0, 0, 1));
  for (const auto& m : {paint, builtIn}) {
    m->SetFloat("_Glossiness", 1);
    m->SetFloat("_Metallic", 0);
  }
  auto* body = MakeRenderable("body", MakeSphere(1, 48, 64), {paint});
  constexpr int kSize = 128;
  auto rt = std::make_shared<RenderTexture>(kSize, kSize);
  auto* cam = SceneObject::Create("camera")->AddComponent<Camera>();
  cam->transform().SetPosition({0, 0, -4});
  cam->SetFieldOfView(35);
  // A black sphere on a black background can be told apart only by alpha, so the background's must
  // be 0 for the coverage count below.
  cam->SetBackgroundColor(Color(0, 0, 0, 0));
  cam->SetTargetTexture(rt);
  struct Case {
    const char* what;
    std::shared_ptr<Material> material;
  } cases[] = {{"the car paint (configurable, reflections)", paint}, {"the built-in lit shader", builtIn}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    body->GetComponent<MeshRenderer>()->SetMaterial(c.material);
    ASSERT_TRUE(cam->Render());
    std::vector<Color32> px(kSize * kSize);
    ASSERT_TRUE(Renderer::Get().ReadPixels(rt.get(), 0, 0, kSize, kSize, px.data()));
    // The silhouette's centre and radius from the covered pixels.
    double sx = 0, sy = 0, covered = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (px[y * kSize + x].a > 0) sx += x, sy += y, ++covered;
    ASSERT_GT(covered, 2000);
    // The centre is the mean position of the covered pixels, and the radius follows from area = pi
    // * r * r. The minimum of 2000 pixels corresponds to a radius of about 25.
    double cx = sx / covered, cy = sy / covered, radius = std::sqrt(covered / 3.14159265);
    double facing = 0, rim = 0;
    int facingCount = 0, rimCount = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const Color32& p = px[y * kSize + x];
        // Distance in units of the radius: 0 at the centre, 1 at the outline.
        double d = std::hypot(x - cx, y - cy) / radius;
        double luma = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
        if (d < 0.35) facing += luma, ++facingCount;
        // The ring stops short of 1 to keep clear of the outline's own pixels. It holds about 15
        // percent of the disc and the inner circle about 12, so even at 2000 covered pixels both
        // have well over 100 samples.
        if (d > 0.88 && d < 0.96) rim += luma, ++rimCount;
      }
    ASSERT_GT(facingCount, 100);
    ASSERT_GT(rimCount, 100);
    facing /= facingCount;
    rim /= rimCount;
    // Without this floor a black middle would let the ratio below pass with almost any rim.
    EXPECT_GT(facing, 3) << "the few percent a surface reflects facing the eye";
    EXPECT_GT(rim, 2.5 * facing) << "rim " << rim << ", facing " << facing;
  }
}

}  // namespace
}  // namespace gm
