/*
 * Turns a material's keywords into the GLSL of one shader variant. The keywords become a bit mask,
 * the mask becomes #define lines, and those go in front of the shared GLSL pieces in both stages.
 * Both stages of a program must be built from the same key, because LIGHTING_VERTEXLIT adds vLight
 * as an output of one and an input of the other. Nothing is kept between calls.
 */
#include "platform/render/ShaderVariant.h"

#include "platform/render/Material.h"
#include "platform/render/ShaderSource.h"

namespace gm {

namespace {

// After the shared fragment interface and lighting (ShaderSource).
const char* kFragment = R"(
#ifdef LIGHTING_VERTEXLIT
in vec3 vLight;
#endif
uniform sampler2D uTex;
uniform sampler2D uBump;
uniform sampler2D uCube;
uniform float uCutoff;

vec3 Reflection(vec3 r) {
#if defined(USE_REFLECTIONS)
  // "_Cube" holds the surroundings as a latitude-longitude picture.
  vec2 uv = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.1415927);
  return texture(uCube, vec2(uv.x, 1.0 - uv.y)).rgb;
#else
  return Environment(r);
#endif
}

void main() {
  vec4 base = vec4(1.0);
#ifdef USE_VC
  base *= vColor;
#endif
#ifdef USE_COLOR
  base *= uColor;
#endif
#ifdef USE_TEXTURE
  base *= texture(uTex, vUV);
#endif
#ifdef _ALPHATEST_ON
  if (base.a < uCutoff) discard;
#endif
  vec3 color;
#if defined(LIGHTING_UNLIT)
  color = base.rgb;
#elif defined(LIGHTING_VERTEXLIT)
  color = base.rgb * vLight;
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
#ifdef USE_BUMPMAP
  // The tangent frame from the screen-space change of position and texture coordinates.
  vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
  vec2 duv1 = dFdx(vUV), duv2 = dFdy(vUV);
  vec3 t = cross(dp2, n) * duv1.x + cross(n, dp1) * duv2.x;
  vec3 b = cross(dp2, n) * duv1.y + cross(n, dp1) * duv2.y;
  float len = max(dot(t, t), dot(b, b));
  if (len > 0.0) {
    float k = inversesqrt(len);
    vec3 mapped = texture(uBump, vUV).xyz * 2.0 - 1.0;
    n = normalize(mat3(t * k, b * k, n) * mapped);
  }
#endif
  Surface surf = SurfaceAt(base.rgb, n);
  color = surf.diffuse * mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
#if defined(USE_REFLECTIONS) || defined(USE_SKYBOX)
  vec3 r = reflect(-surf.v, n);
  vec3 env = mix(mix(uAmbientGround, uAmbientSky, 0.5), Reflection(r), surf.gloss);
  color += surf.fresnel * env * (0.15 + 0.85 * surf.gloss);
#endif
  float power = exp2(surf.gloss * 10.0 + 1.0);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 l;
    float ndl, shadow;
    if (!LightAt(i, n, l, ndl, shadow)) continue;
#if defined(LIGHTING_ORENNAYAR)
    // Rough diffuse: a matte surface stays brighter towards grazing light and view.
    float s2 = (1.0 - surf.gloss) * (1.0 - surf.gloss) * 0.5;
    float A = 1.0 - 0.5 * s2 / (s2 + 0.33), B = 0.45 * s2 / (s2 + 0.09);
    float nl = ndl, nv = max(surf.ndv, 1e-4);
    float sinA = sqrt(max(0.0, 1.0 - min(nl, nv) * min(nl, nv)));
    float tanB = sqrt(max(0.0, 1.0 - max(nl, nv) * max(nl, nv))) / max(nl, nv);
    float cosPhi = dot(normalize(l - n * nl + 1e-5), normalize(surf.v - n * nv + 1e-5));
    float oren = A + B * max(0.0, cosPhi) * sinA * tanB;
    color += surf.diffuse * uLightColor[i] * ndl * oren * shadow;
#else
    color += surf.diffuse * uLightColor[i] * ndl * shadow;
#endif
#if defined(LIGHTING_BLINNPHONG)
    vec3 h = normalize(l + surf.v);
    float spec = pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 25.0;
    color += surf.fresnel * spec * surf.gloss * uLightColor[i] * ndl * shadow;
#endif
  }
#endif
  color += uEmission;
#if defined(_ALPHAPREMULTIPLY_ON)
  frag = vec4(color * base.a, base.a);
#elif defined(_ALPHABLEND_ON)
  frag = vec4(color, base.a);
#else
  frag = vec4(color, 1.0);
#endif
}
)";

}  // namespace

// Key does not look at the shader name, so it would return bits for a material of another shader
// too.
bool ShaderVariant::Uses(const Material& material) {
  return material.shader() == ShaderName;
}

uint32_t ShaderVariant::Key(const Material& material) {
  uint32_t key = 0;
  // Bit i stands for Keywords[i], so reordering that table changes what a key means, and the
  // lighting models must stay in the first five places to match LightingBits. LIGHTING_LAMBERT,
  // LIGHTING_BLINNPHONG and USE_TEXTURE give 4 + 8 + 128 = 140.
  for (int i = 0; i < KeywordCount; ++i)
    if (material.IsKeywordEnabled(Keywords[i])) key |= 1u << i;
  return key;
}

std::string ShaderVariant::Defines(uint32_t key) {
  std::string out;
  bool lighting = false;
  for (int i = 0; i < KeywordCount; ++i) {
    if (!(key & (1u << i))) continue;
    bool isLighting = (1u << i) & LightingBits;
    // Later lighting keywords are dropped, so the shader's #if chains see a single model: key 140
    // writes LIGHTING_LAMBERT and USE_TEXTURE but not LIGHTING_BLINNPHONG, the same text as key
    // 132.
    if (isLighting && lighting) continue;
    lighting = lighting || isLighting;
    out += "#define ";
    out += Keywords[i];
    out += "\n";
  }
  return out;
}

std::string ShaderVariant::VertexSource(uint32_t key) {
  return ShaderSource::Version() + Defines(key) + ShaderSource::MeshVertex();
}

// The alpha test discards before any lighting is worked out. Where texture coordinates do not
// change across the screen, the normal map is skipped and the plain normal stays. Gloss from 0 to
// 1 raises the highlight exponent from 2 to 2048. _ALPHAPREMULTIPLY_ON wins over _ALPHABLEND_ON,
// and with neither the alpha written is 1.
std::string ShaderVariant::FragmentSource(uint32_t key) {
  // GLSL needs names declared before use: Lighting reads vWorld and vShadow from the interface,
  // and kFragment calls the functions of Lighting.
  return ShaderSource::Version() + Defines(key) + ShaderSource::MeshFragmentInterface() +
         ShaderSource::Lighting() + kFragment;
}

}  // namespace gm
