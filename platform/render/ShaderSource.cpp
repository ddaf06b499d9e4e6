/*
 * Hands out the GLSL text that mesh programs are put together from; nothing is compiled here. The
 * pieces depend on each other by name: the vertex stage's outputs are the fragment interface's
 * inputs, and the lighting functions read those inputs. A fragment stage therefore joins the
 * interface before the lighting, with its defines ahead of the code that tests them.
 */
#include "platform/render/ShaderSource.h"

namespace gm {

// GLSL accepts only comments and white space before #version, so this piece goes first, and its
// newline keeps the next directive on a line of its own.
const char* ShaderSource::Version() {
  return "#version 330 core\n";
}

// The division of vShadow by w is left to ShadowAt. The light arrays hold four entries, so
// uLightCount must not exceed 4.
const char* ShaderSource::MeshVertex() {
  return R"(layout(location = 0) in vec3 aPos;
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
}

// Names and types must match the outputs of MeshVertex. vLight is not among them, so a
// LIGHTING_VERTEXLIT fragment stage declares it itself.
const char* ShaderSource::MeshFragmentInterface() {
  return R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
in vec4 vShadow;
out vec4 frag;
)";
}

// Positions beyond the shadow map's sides or far depth count as lit. The 0.002 taken off the depth
// keeps a surface from shadowing itself, and the soft form averages 3 x 3 lookups: six fully lit
// and three dark give 0.67. LightAt sets its outputs before it can return false, and looks up the
// shadow only for uShadowLight on a surface facing it.
const char* ShaderSource::Lighting() {
  return R"(uniform vec4 uColor;
uniform float uGloss;
uniform float uMetal;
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

vec3 Environment(vec3 dir) {
  float t = clamp(dir.y * 0.5 + 0.5, 0.0, 1.0);
  return mix(uAmbientGround, uAmbientSky * 1.4, smoothstep(0.35, 0.65, t));
}

// A lit surface seen from the camera: the view direction, the diffuse part of the paint, and the share of
// the surroundings it reflects (metallic takes the diffuse away and tints the reflection with the paint).
struct Surface {
  vec3 v;
  float gloss;
  vec3 diffuse;
  float ndv;
  vec3 fresnel;
};

Surface SurfaceAt(vec3 base, vec3 n) {
  Surface s;
  s.v = normalize(uCamPos - vWorld);
  float metal = clamp(uMetal, 0.0, 1.0);
  s.gloss = clamp(uGloss, 0.0, 1.0);
  s.diffuse = base * (1.0 - metal);
  vec3 f0 = mix(vec3(0.04), base, metal);
  s.ndv = max(dot(n, s.v), 0.0);
  s.fresnel = f0 + (vec3(1.0) - f0) * pow(1.0 - s.ndv, 5.0) * s.gloss;
  return s;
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

// Light i on a surface of normal n: its direction towards the light, the cosine of incidence and the share
// the shadow lets through; false when the light is off or behind the surface.
bool LightAt(int i, vec3 n, out vec3 l, out float ndl, out float shadow) {
  l = vec3(0.0);
  ndl = 0.0;
  shadow = 1.0;
  if (uLightOn[i] == 0) return false;
  l = -normalize(uLightDir[i]);
  ndl = max(dot(n, l), 0.0);
  if (ndl <= 0.0) return false;
  shadow = (i == uShadowLight) ? ShadowAt() : 1.0;
  return true;
}
)";
}

}  // namespace gm
