#include "platform/render/ShaderVariant.h"

#include "platform/render/Material.h"

namespace gm {

namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uLightVP;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
out vec4 vShadow;
#ifdef LIGHTING_VERTEXLIT
uniform int uLightCount;
uniform vec3 uLightDir[4];
uniform vec3 uLightColor[4];
uniform int uLightOn[4];
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec3 vLight;
#endif
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  vUV = aUV;
  vShadow = uLightVP * w;
  gl_Position = uViewProj * w;
#ifdef LIGHTING_VERTEXLIT
  // Light per vertex: ambient and diffuse, no shadows.
  vec3 n = normalize(vNormal);
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  for (int i = 0; i < uLightCount; ++i)
    if (uLightOn[i] != 0) light += uLightColor[i] * max(dot(n, -normalize(uLightDir[i])), 0.0);
  vLight = light;
#endif
}
)";

const char* kFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
in vec4 vShadow;
#ifdef LIGHTING_VERTEXLIT
in vec3 vLight;
#endif
uniform vec4 uColor;
uniform float uGloss;
uniform float uMetal;
uniform sampler2D uTex;
uniform sampler2D uBump;
uniform sampler2D uCube;
uniform float uCutoff;
uniform int uLightCount;
uniform vec3 uLightDir[4];
uniform vec3 uLightColor[4];
uniform int uLightOn[4];
uniform int uShadowLight;
uniform int uShadowSoft;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCamPos;
uniform vec3 uEmission;
out vec4 frag;

vec3 Environment(vec3 dir) {
  float t = clamp(dir.y * 0.5 + 0.5, 0.0, 1.0);
  return mix(uAmbientGround, uAmbientSky * 1.4, smoothstep(0.35, 0.65, t));
}

vec3 Reflection(vec3 r) {
#if defined(USE_REFLECTIONS)
  // "_Cube" holds the surroundings as a latitude-longitude picture.
  vec2 uv = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.1415927);
  return texture(uCube, vec2(uv.x, 1.0 - uv.y)).rgb;
#else
  return Environment(r);
#endif
}

float ShadowAt() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float ref = p.z - 0.002;
  if (uShadowSoft == 0) return texture(uShadowMap, vec3(p.xy, ref));
  float s = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, ref));
  return s / 9.0;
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
  vec3 v = normalize(uCamPos - vWorld);
  float metal = clamp(uMetal, 0.0, 1.0);
  float gloss = clamp(uGloss, 0.0, 1.0);
  vec3 diffuse = base.rgb * (1.0 - metal);
  vec3 f0 = mix(vec3(0.04), base.rgb, metal);
  float ndv = max(dot(n, v), 0.0);
  vec3 fresnel = f0 + (vec3(1.0) - f0) * pow(1.0 - ndv, 5.0) * gloss;
  color = diffuse * mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
#if defined(USE_REFLECTIONS) || defined(USE_SKYBOX)
  vec3 r = reflect(-v, n);
  vec3 env = mix(mix(uAmbientGround, uAmbientSky, 0.5), Reflection(r), gloss);
  color += fresnel * env * (0.15 + 0.85 * gloss);
#endif
  float power = exp2(gloss * 10.0 + 1.0);
  for (int i = 0; i < uLightCount; ++i) {
    if (uLightOn[i] == 0) continue;
    vec3 l = -normalize(uLightDir[i]);
    float ndl = max(dot(n, l), 0.0);
    if (ndl <= 0.0) continue;
    float shadow = (i == uShadowLight) ? ShadowAt() : 1.0;
#if defined(LIGHTING_ORENNAYAR)
    // Rough diffuse: a matte surface stays brighter towards grazing light and view.
    float s2 = (1.0 - gloss) * (1.0 - gloss) * 0.5;
    float A = 1.0 - 0.5 * s2 / (s2 + 0.33), B = 0.45 * s2 / (s2 + 0.09);
    float nl = ndl, nv = max(ndv, 1e-4);
    float sinA = sqrt(max(0.0, 1.0 - min(nl, nv) * min(nl, nv)));
    float tanB = sqrt(max(0.0, 1.0 - max(nl, nv) * max(nl, nv))) / max(nl, nv);
    float cosPhi = dot(normalize(l - n * nl + 1e-5), normalize(v - n * nv + 1e-5));
    float oren = A + B * max(0.0, cosPhi) * sinA * tanB;
    color += diffuse * uLightColor[i] * ndl * oren * shadow;
#else
    color += diffuse * uLightColor[i] * ndl * shadow;
#endif
#if defined(LIGHTING_BLINNPHONG)
    vec3 h = normalize(l + v);
    float spec = pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 25.0;
    color += fresnel * spec * gloss * uLightColor[i] * ndl * shadow;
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

bool ShaderVariant::Uses(const Material& material) {
  return material.shader() == ShaderName;
}

uint32_t ShaderVariant::Key(const Material& material) {
  uint32_t key = 0;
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
    if (isLighting && lighting) continue;
    lighting = lighting || isLighting;
    out += "#define ";
    out += Keywords[i];
    out += "\n";
  }
  return out;
}

std::string ShaderVariant::VertexSource(uint32_t key) {
  return "#version 330 core\n" + Defines(key) + kVertex;
}

std::string ShaderVariant::FragmentSource(uint32_t key) {
  return "#version 330 core\n" + Defines(key) + kFragment;
}

}  // namespace gm
