#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TreeOrder.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScreenOverlay.h"
#include "platform/render/ScreenPainter.h"
#include "platform/render/ShaderSource.h"
#include "platform/render/ShaderVariant.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"

namespace gm {

namespace {

constexpr int kMaxLights = 4;
constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, colour 4, uv 2

// The programs' own parts; ShaderSource has what they share with the configurable shader's variants
// (BuiltInFragment puts them together).

// The built-in programs' material: the vertex colour (unless ignored) times the colour, times the texture.
const char* kMaterial = R"(uniform float uIgnoreVertexColor;
uniform int uHasTex;
uniform sampler2D uTex;
uniform int uTransparent;

vec4 Paint() {
  vec4 c = mix(vColor, vec4(1.0), uIgnoreVertexColor) * uColor;
  if (uHasTex == 1) c *= texture(uTex, vUV);
  return c;
}
)";

// Lit: the vertex colour times the material colour is the paint. Glossiness sharpens the highlight and the
// reflection of the surroundings; metallic takes the diffuse away and tints the reflection with the paint.
const char* kLitFragment = R"(void main() {
  vec4 base = Paint();
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  Surface surf = SurfaceAt(base.rgb, n);
  float power = exp2(surf.gloss * 10.0 + 1.0);
  vec3 color = surf.diffuse * mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 r = reflect(-surf.v, n);
  vec3 env = mix(mix(uAmbientGround, uAmbientSky, 0.5), Environment(r), surf.gloss);
  color += surf.fresnel * env * (0.15 + 0.85 * surf.gloss);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 l;
    float ndl, shadow;
    if (!LightAt(i, n, l, ndl, shadow)) continue;
    vec3 h = normalize(l + surf.v);
    float spec = pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 25.0;
    color += (surf.diffuse + surf.fresnel * spec * surf.gloss) * uLightColor[i] * ndl * shadow;
  }
  color += uEmission;
  frag = vec4(color, uTransparent == 1 ? base.a : 1.0);
}
)";

const char* kUnlitFragment = R"(void main() {
  vec4 c = Paint();
  frag = vec4(c.rgb, uTransparent == 1 ? c.a : 1.0);
}
)";

// Coverage only: the alpha the lit and unlit shaders leave, from the same terms, and nothing else. Drawn
// with the same vertex shader, order, depth and blending, the alpha channel comes out bit for bit as a full
// draw leaves it, while the lighting is skipped.
const char* kCoverageFragment = R"(void main() {
  vec4 c = Paint();
  frag = vec4(1.0, 1.0, 1.0, uTransparent == 1 ? c.a : 1.0);
}
)";

const char* kDepthFragment = R"(void main() { frag = vec4(1.0); }
)";

// The built-in programs' sources: the shared mesh vertex stage, and each fragment stage after the shared
// interface, the lighting (or the colour alone, which the lighting declares) and the material.
std::string BuiltInVertex() {
  return std::string(ShaderSource::Version()) + ShaderSource::MeshVertex();
}
std::string BuiltInFragment(const char* own, bool lit) {
  return std::string(ShaderSource::Version()) + ShaderSource::MeshFragmentInterface() +
         (lit ? ShaderSource::Lighting() : "uniform vec4 uColor;\n") + kMaterial + own;
}

GLuint Compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Console::Error(std::string("Renderer: shader does not compile: ") + log);
  }
  return s;
}

GLuint Link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  GLuint a = Compile(GL_VERTEX_SHADER, vs), b = Compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, a);
  glAttachShader(p, b);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Console::Error(std::string("Renderer: shader does not link: ") + log);
  }
  glDeleteShader(a);
  glDeleteShader(b);
  return p;
}

struct Program {
  GLuint id = 0;
  GLint model = -1, viewProj = -1, normalMat = -1, lightVP = -1, color = -1, gloss = -1, metal = -1,
        hasTex = -1, tex = -1, lightCount = -1, lightDir = -1, lightColor = -1, lightOn = -1,
        shadowLight = -1, shadowSoft = -1, shadowTexel = -1, shadowMap = -1, ambientSky = -1,
        ambientGround = -1, camPos = -1, emission = -1, transparent = -1, ignoreVertexColor = -1, cutoff = -1,
        bump = -1, cube = -1;
  void Load(const char* vs, const char* fs) {
    id = Link(vs, fs);
    auto u = [this](const char* n) { return glGetUniformLocation(id, n); };
    model = u("uModel");
    viewProj = u("uViewProj");
    normalMat = u("uNormalMat");
    lightVP = u("uLightVP");
    color = u("uColor");
    gloss = u("uGloss");
    metal = u("uMetal");
    hasTex = u("uHasTex");
    tex = u("uTex");
    lightCount = u("uLightCount");
    lightDir = u("uLightDir");
    lightColor = u("uLightColor");
    lightOn = u("uLightOn");
    shadowLight = u("uShadowLight");
    shadowSoft = u("uShadowSoft");
    shadowTexel = u("uShadowTexel");
    shadowMap = u("uShadowMap");
    ambientSky = u("uAmbientSky");
    ambientGround = u("uAmbientGround");
    camPos = u("uCamPos");
    emission = u("uEmission");
    transparent = u("uTransparent");
    ignoreVertexColor = u("uIgnoreVertexColor");
    cutoff = u("uCutoff");
    bump = u("uBump");
    cube = u("uCube");
  }
};

struct GpuMesh {
  std::weak_ptr<Mesh> mesh;
  GLuint vao = 0, vbo = 0, ebo = 0;
  uint64_t version = 0;
  uint64_t pass = 0;  // the rendering it was last uploaded in
  size_t vboBytes = 0, eboBytes = 0;
  std::vector<std::pair<size_t, size_t>> ranges;  // first index, count per sub-mesh
};

struct GpuTexture {
  std::weak_ptr<Texture2D> texture;
  GLuint id = 0;
  uint64_t version = 0;
  int width = 0, height = 0;
  FilterMode filter = FilterMode::Bilinear;
};

struct GpuTarget {
  std::weak_ptr<RenderTexture> texture;
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
};

struct LightInfo {
  Light* light;
  Vector3 direction;
  Vector3 color;
  uint32_t mask;
};

enum class DrawKind { Mesh, Sprite, Particles };

struct DrawItem {
  DrawKind kind;
  Component* source;
  int layer;
  int queue;
  float distance;
  int subMesh;
  std::shared_ptr<Material> material;
};

struct SceneLists {
  std::vector<MeshRenderer*> meshes;
  std::vector<SpriteRenderer*> sprites;
  std::vector<ParticleSystem*> particles;
  std::vector<Light*> lights;
};

void Collect(SceneObject* o, SceneLists& out) {
  if (!o->activeSelf()) return;
  for (auto& c : o->Components()) {
    Component* comp = c.get();
    if (!comp->enabled() || !comp->IsAlive()) continue;
    if (auto* m = dynamic_cast<MeshRenderer*>(comp))
      out.meshes.push_back(m);
    else if (auto* s = dynamic_cast<SpriteRenderer*>(comp))
      out.sprites.push_back(s);
    else if (auto* p = dynamic_cast<ParticleSystem*>(comp))
      out.particles.push_back(p);
    else if (auto* l = dynamic_cast<Light*>(comp))
      out.lights.push_back(l);
  }
  for (int i = 0; i < o->ChildCount(); ++i) Collect(o->Child(i), out);
}

bool InMask(uint32_t mask, int layer) {
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

}  // namespace

struct Renderer::Impl {
  Renderer* owner = nullptr;
  bool ready = false;
  uint64_t generation = 0;
  Program lit, unlit, depth, coverage;
  // Variants of the configurable shader by keyword set, compiled on first use.
  std::unordered_map<uint32_t, Program> variants;
  bool warnedUnprepared = false;
  GLuint streamVao = 0, streamVbo = 0, streamEbo = 0;
  size_t streamQuads = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  // Something was drawn since the last FinishFrame; the driver still holds the last drawing; the
  // one-pixel target that takes its place.
  bool drew = false, stale = false;
  GLuint idleFbo = 0, idleColor = 0;
  int shadowSize = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  std::unordered_map<uint64_t, GpuTarget> targets;
  std::shared_ptr<RenderTexture> screen;  // the picture of the screen, headless or captured
  bool screenValid = false;
  QuadBatch batch;
  // Headless pictures of target cameras not drawn yet, by target: the cameras that draw it, in order (the
  // first one clears it). Drawn when something reads the target, from the scene as it then stands.
  struct Owed {
    std::weak_ptr<RenderTexture> target;
    std::vector<Camera*> cameras;
  };
  std::unordered_map<uint64_t, Owed> owed;

  // Shadow state of the pass being drawn.
  int shadowLight = -1;
  bool shadowSoft = false;
  Matrix4 lightVP{1};

  bool Ensure() {
    if (!GraphicsDevice::Ensure()) return false;
    if (ready && generation == GraphicsDevice::generation()) return true;
    if (ready) {
      // The old context is gone with its objects: forget them.
      meshes.clear();
      textures.clear();
      targets.clear();
      shadowTex = shadowFbo = 0;
      shadowSize = 0;
      screenValid = false;
      variants.clear();
      idleFbo = idleColor = 0;
      drew = stale = false;
      owed.clear();
    }
    generation = GraphicsDevice::generation();
    const std::string vertex = BuiltInVertex();
    lit.Load(vertex.c_str(), BuiltInFragment(kLitFragment, true).c_str());
    unlit.Load(vertex.c_str(), BuiltInFragment(kUnlitFragment, false).c_str());
    depth.Load(vertex.c_str(), BuiltInFragment(kDepthFragment, false).c_str());
    coverage.Load(vertex.c_str(), BuiltInFragment(kCoverageFragment, false).c_str());
    glGenVertexArrays(1, &streamVao);
    glGenBuffers(1, &streamVbo);
    glGenBuffers(1, &streamEbo);
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    SetupAttributes();
    glBindVertexArray(0);
    streamQuads = 0;
    ready = true;
    return true;
  }

  static void SetupAttributes() {
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(10 * sizeof(float)));
  }

  void Release() {
    owed.clear();
    if (!ready || generation != GraphicsDevice::generation() || !GraphicsDevice::Ensure()) {
      meshes.clear();
      textures.clear();
      targets.clear();
      return;
    }
    for (auto& [id, m] : meshes) DeleteMesh(m);
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
    for (auto& [id, t] : targets) DeleteTarget(t);
    meshes.clear();
    textures.clear();
    targets.clear();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (idleFbo) glDeleteFramebuffers(1, &idleFbo);
    if (idleColor) glDeleteRenderbuffers(1, &idleColor);
    idleFbo = idleColor = 0;
    drew = stale = false;
    glDeleteVertexArrays(1, &streamVao);
    glDeleteBuffers(1, &streamVbo);
    glDeleteBuffers(1, &streamEbo);
    glDeleteProgram(lit.id);
    glDeleteProgram(unlit.id);
    glDeleteProgram(depth.id);
    for (auto& [key, program] : variants) glDeleteProgram(program.id);
    variants.clear();
    ready = false;
  }

  const Program& Variant(uint32_t key) {
    auto it = variants.find(key);
    if (it != variants.end()) return it->second;
    Program& p = variants[key];
    p.Load(ShaderVariant::VertexSource(key).c_str(), ShaderVariant::FragmentSource(key).c_str());
    ++owner->stats_.shaderVariants;
    return p;
  }

  // The configurable shader's blend and depth writing, as the material's blend mode wrote them.
  static void UniversalBlend(const Material& m, bool transparent) {
    auto factor = [](float code, GLenum fallback) {
      switch (static_cast<int>(code)) {
        case 0:
          return static_cast<GLenum>(GL_ZERO);
        case 1:
          return static_cast<GLenum>(GL_ONE);
        case 5:
          return static_cast<GLenum>(GL_SRC_ALPHA);
        case 10:
          return static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA);
        default:
          return fallback;
      }
    };
    if (transparent) {
      glEnable(GL_BLEND);
      glBlendFunc(factor(m.GetFloat("_SrcBlend", 5), GL_SRC_ALPHA),
                  factor(m.GetFloat("_DstBlend", 10), GL_ONE_MINUS_SRC_ALPHA));
    } else {
      glDisable(GL_BLEND);
    }
    glDepthMask(m.GetFloat("_ZWrite", transparent ? 0.0f : 1.0f) != 0 ? GL_TRUE : GL_FALSE);
  }

  static void DeleteMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  static void DeleteTarget(GpuTarget& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  }

  // Headless, nothing waits for the GPU (no buffer swap; a read-back only now and then), so the drawing
  // runs ahead of the driver's drawing threads, and a software driver then opens another command queue, a
  // megabyte or two it never gives back. And it keeps a queue's last commands (megabytes for a car with
  // its shadows) until it draws into that queue again, which headless may be long. So a frame that drew
  // waits for it, and the first frame after it that draws nothing draws that into a one-pixel target.
  // (In the window the buffer swap waits.)
  void FinishFrame() {
    if (drew) {
      drew = false;
      stale = true;
      glFinish();
      return;
    }
    if (!stale) return;
    stale = false;
    if (!idleFbo) {
      glGenRenderbuffers(1, &idleColor);
      glBindRenderbuffer(GL_RENDERBUFFER, idleColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
      glGenFramebuffers(1, &idleFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, idleFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, idleColor);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, idleFbo);
    glViewport(0, 0, 1, 1);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
  }

  // Drops GPU copies of assets nobody holds any more.
  uint64_t sweptAt = 0;  // Asset::destroyedCount() at the last sweep
  void SweepDestroyed() {
    uint64_t destroyed = Asset::destroyedCount();
    if (destroyed == sweptAt || generation != GraphicsDevice::generation() || !GraphicsDevice::Ensure())
      return;
    sweptAt = destroyed;
    Sweep();
  }

  void Sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.mesh.expired()) {
        DeleteMesh(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.texture.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = targets.begin(); it != targets.end();) {
      if (it->second.texture.expired()) {
        DeleteTarget(it->second);
        it = targets.erase(it);
      } else {
        ++it;
      }
    }
  }

  GpuMesh* UseMesh(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& g = meshes[mesh->InstanceId()];
    if (!g.vao) {
      g.mesh = mesh;
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ebo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      SetupAttributes();
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
      glBindVertexArray(0);
    }
    if (g.version != mesh->version() || (owner->uploadEveryFrame_ && g.pass != owner->pass_))
      Upload(g, *mesh);
    g.pass = owner->pass_;
    return &g;
  }

  void Upload(GpuMesh& g, const Mesh& mesh) {
    const auto& pos = mesh.vertices();
    const auto& nor = mesh.normals();
    const auto& col = mesh.colors();
    const auto& uv = mesh.uv();
    size_t n = pos.size();
    std::vector<float> data(n * kFloatsPerVertex);
    for (size_t i = 0; i < n; ++i) {
      float* d = &data[i * kFloatsPerVertex];
      d[0] = pos[i].x;
      d[1] = pos[i].y;
      d[2] = pos[i].z;
      Vector3 nn = i < nor.size() ? nor[i] : Vector3(0, 1, 0);
      d[3] = nn.x;
      d[4] = nn.y;
      d[5] = nn.z;
      Color c = i < col.size() ? col[i] : Color::White();
      d[6] = c.r;
      d[7] = c.g;
      d[8] = c.b;
      d[9] = c.a;
      Vector2 t = i < uv.size() ? uv[i] : Vector2(0, 0);
      d[10] = t.x;
      d[11] = t.y;
    }
    std::vector<uint32_t> indices;
    g.ranges.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      const auto& tris = mesh.GetTriangles(s);
      size_t first = indices.size();
      for (uint32_t idx : tris) indices.push_back(idx < n ? idx : 0);
      g.ranges.emplace_back(first, tris.size() - tris.size() % 3);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    size_t vbytes = data.size() * sizeof(float);
    if (vbytes == g.vboBytes && vbytes > 0)
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), data.data());
    else
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), data.data(), GL_DYNAMIC_DRAW);
    g.vboBytes = vbytes;
    size_t ibytes = indices.size() * sizeof(uint32_t);
    if (ibytes == g.eboBytes && ibytes > 0)
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices.data());
    else
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), indices.data(), GL_STATIC_DRAW);
    g.eboBytes = ibytes;
    glBindVertexArray(0);
    g.version = mesh.version();
    ++owner->stats_.meshUploads;
  }

  GpuTarget* UseTarget(const std::shared_ptr<RenderTexture>& rt) {
    GpuTarget& t = targets[rt->InstanceId()];
    if (t.fbo) return &t;
    t.texture = rt;
    t.width = rt->width();
    t.height = rt->height();
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (rt->depthBits() > 0) {
      glGenRenderbuffers(1, &t.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
      // 24 bits of depth, with stencil for completeness on every driver.
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Console::Error("Renderer: render texture framebuffer is incomplete");
    // Start from transparent black.
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return &t;
  }

  GLuint TextureName(const std::shared_ptr<Texture>& texture) {
    if (!texture) return 0;
    if (auto rt = std::dynamic_pointer_cast<RenderTexture>(texture)) return UseTarget(rt)->color;
    auto img = std::dynamic_pointer_cast<Texture2D>(texture);
    if (!img) return 0;
    GpuTexture& g = textures[img->InstanceId()];
    if (!g.id) {
      g.texture = img;
      glGenTextures(1, &g.id);
    }
    if (g.version != img->version() || g.filter != img->filterMode()) {
      glBindTexture(GL_TEXTURE_2D, g.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      if (g.width == img->width() && g.height == img->height())
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img->width(), img->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        img->GetPixels32().data());
      else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width(), img->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img->GetPixels32().data());
      GLint f = img->filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      g.width = img->width();
      g.height = img->height();
      g.version = img->version();
      g.filter = img->filterMode();
      ++owner->stats_.textureUploads;
    }
    return g.id;
  }

  // Binds the framebuffer of a target (null: the window's) and returns its size.
  bool BindTarget(const std::shared_ptr<RenderTexture>& rt, int& w, int& h) {
    drew = true;
    if (rt) {
      GpuTarget* t = UseTarget(rt);
      glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
      w = t->width;
      h = t->height;
      rt->MarkDrawn();
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      Engine* e = Engine::Current();
      w = e ? e->screenWidth() : 1;
      h = e ? e->screenHeight() : 1;
    }
    glViewport(0, 0, w, h);
    return true;
  }

  void EnsureStream(size_t quads) {
    if (quads <= streamQuads) return;
    size_t n = std::max<size_t>(quads, 256);
    n = std::max(n, streamQuads * 2);
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
      uint32_t b = static_cast<uint32_t>(q * 4);
      uint32_t* d = &idx[q * 6];
      d[0] = b;
      d[1] = b + 1;
      d[2] = b + 2;
      d[3] = b;
      d[4] = b + 2;
      d[5] = b + 3;
    }
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    streamQuads = n;
  }

  // Draws quads (4 vertices each, kFloatsPerVertex floats per vertex) from the streaming buffer.
  void DrawStream(const std::vector<float>& data, size_t first, size_t quads) {
    if (quads == 0) return;
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 4 * kFloatsPerVertex * sizeof(float)),
                 data.data() + first * 4 * kFloatsPerVertex, GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++owner->stats_.drawCalls;
    glBindVertexArray(0);
  }

  static void PushVertex(std::vector<float>& d, const Vector3& p, const Color& c, const Vector2& uv) {
    const float v[kFloatsPerVertex] = {p.x, p.y, p.z, 0, 0, -1, c.r, c.g, c.b, c.a, uv.x, uv.y};
    d.insert(d.end(), v, v + kFloatsPerVertex);
  }

  void ShadowPass(const Camera& cam, const SceneLists& scene, const std::vector<LightInfo>& lights) {
    shadowLight = -1;
    float distance = RenderSettings::shadowDistance();
    if (distance <= 0) return;
    int index = -1;
    for (size_t i = 0; i < lights.size(); ++i)
      if (lights[i].light->shadows() != LightShadows::None) {
        index = static_cast<int>(i);
        break;
      }
    if (index < 0) return;
    const LightInfo& li = lights[index];
    Vector3 camPos = cam.transform().position();
    std::vector<MeshRenderer*> casters;
    Bounds box;
    bool any = false;
    for (MeshRenderer* m : scene.meshes) {
      if (m->shadowCasting() != ShadowCasting::On || !InMask(li.mask, m->sceneObject().layer())) continue;
      auto* f = m->GetComponent<MeshFilter>();
      if (!f || !f->mesh() || f->mesh()->vertexCount() == 0) continue;
      Bounds b = m->worldBounds();
      if (glm::length(b.center() - camPos) - glm::length(b.extents()) > distance) continue;
      casters.push_back(m);
      if (!any) {
        box = b;
        any = true;
      } else {
        box.Encapsulate(b);
      }
    }
    if (!any) return;
    int size = RenderSettings::shadowResolution();
    if (!shadowTex || shadowSize != size) {
      if (shadowTex) glDeleteTextures(1, &shadowTex);
      if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
      glGenTextures(1, &shadowTex);
      glBindTexture(GL_TEXTURE_2D, shadowTex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                   nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
      glDrawBuffer(GL_NONE);
      glReadBuffer(GL_NONE);
      shadowSize = size;
    }
    // An orthographic view along the light that holds every caster.
    Vector3 dir = glm::normalize(li.direction);
    Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    Vector3 centre = box.center();
    float radius = glm::length(box.extents()) + 0.01f;
    Matrix4 view = glm::lookAtLH(centre - dir * radius * 2.0f, centre, up);
    Matrix4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.01f, radius * 4.0f);
    lightVP = proj * view;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(depth.id);
    glUniformMatrix4fv(depth.viewProj, 1, GL_FALSE, glm::value_ptr(lightVP));
    for (MeshRenderer* m : casters) {
      auto mesh = m->GetComponent<MeshFilter>()->mesh();
      GpuMesh* g = UseMesh(mesh);
      Matrix4 model = m->transform().localToWorldMatrix();
      glUniformMatrix4fv(depth.model, 1, GL_FALSE, glm::value_ptr(model));
      glBindVertexArray(g->vao);
      for (size_t s = 0; s < g->ranges.size(); ++s) {
        if (!g->ranges[s].second) continue;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g->ranges[s].second), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(g->ranges[s].first * sizeof(uint32_t)));
        ++owner->stats_.drawCalls;
      }
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadowLight = index;
    shadowSoft = li.light->shadows() == LightShadows::Soft;
    ++owner->stats_.shadowPasses;
  }

  void SetLighting(const Program& p, const std::vector<LightInfo>& lights, int layer, bool receiveShadows,
                   const Vector3& camPos) {
    int count = std::min<int>(static_cast<int>(lights.size()), kMaxLights);
    float dirs[kMaxLights * 3] = {}, cols[kMaxLights * 3] = {};
    int on[kMaxLights] = {};
    for (int i = 0; i < count; ++i) {
      dirs[i * 3] = lights[i].direction.x;
      dirs[i * 3 + 1] = lights[i].direction.y;
      dirs[i * 3 + 2] = lights[i].direction.z;
      cols[i * 3] = lights[i].color.x;
      cols[i * 3 + 1] = lights[i].color.y;
      cols[i * 3 + 2] = lights[i].color.z;
      on[i] = InMask(lights[i].mask, layer) ? 1 : 0;
    }
    glUniform1i(p.lightCount, count);
    glUniform3fv(p.lightDir, kMaxLights, dirs);
    glUniform3fv(p.lightColor, kMaxLights, cols);
    glUniform1iv(p.lightOn, kMaxLights, on);
    glUniform1i(p.shadowLight, receiveShadows ? shadowLight : -1);
    glUniform1i(p.shadowSoft, shadowSoft ? 1 : 0);
    glUniform1f(p.shadowTexel, shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f);
    glUniformMatrix4fv(p.lightVP, 1, GL_FALSE, glm::value_ptr(lightVP));
    Color sky = RenderSettings::ambientSky(), ground = RenderSettings::ambientGround();
    float k = RenderSettings::ambientIntensity();
    glUniform3f(p.ambientSky, sky.r * k, sky.g * k, sky.b * k);
    glUniform3f(p.ambientGround, ground.r * k, ground.g * k, ground.b * k);
    glUniform3f(p.camPos, camPos.x, camPos.y, camPos.z);
  }

  void SetMaterial(const Program& p, const Material* m, bool transparent) {
    Color c = m ? m->color() : Color::White();
    glUniform4f(p.color, c.r, c.g, c.b, c.a);
    // "_VertexColor" 0 makes a material ignore the mesh's vertex colours (glass and trim on a painted body);
    // the uniform's zero default keeps vertex colours for everything drawn without a material.
    if (p.ignoreVertexColor >= 0)
      glUniform1f(p.ignoreVertexColor, m && m->GetFloat("_VertexColor", 1.0f) == 0.0f ? 1.0f : 0.0f);
    if (p.gloss >= 0) glUniform1f(p.gloss, m ? m->GetFloat("_Glossiness", 0.5f) : 0.5f);
    if (p.metal >= 0) glUniform1f(p.metal, m ? m->GetFloat("_Metallic", 0.0f) : 0.0f);
    if (p.emission >= 0) {
      Color e = m && m->IsKeywordEnabled("_EMISSION") ? m->GetColor("_EmissionColor", Color::Black())
                                                      : Color::Black();
      glUniform3f(p.emission, e.r, e.g, e.b);
    }
    GLuint tex = m ? TextureName(m->GetTexture("_MainTex")) : 0;
    BindTexture(p, tex);
    glUniform1i(p.transparent, transparent ? 1 : 0);
  }

  void BindTexture(const Program& p, GLuint tex) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glUniform1i(p.tex, 0);
    glUniform1i(p.hasTex, tex ? 1 : 0);
  }

  // rows: draw only these rows of the target (first, count), as coverage (see kCoverageFragment).
  void DrawCamera(Camera& cam, const SceneLists& scene, const std::shared_ptr<RenderTexture>& target,
                  const int* rows = nullptr) {
    std::vector<LightInfo> lights;
    for (Light* l : scene.lights) {
      if (rows) break;
      if (static_cast<int>(lights.size()) >= kMaxLights) break;
      Color c = l->color();
      float k = l->intensity();
      lights.push_back({l, l->transform().forward(), Vector3(c.r * k, c.g * k, c.b * k), l->cullingMask()});
    }
    if (rows)
      shadowLight = -1;
    else
      ShadowPass(cam, scene, lights);

    int w = 1, h = 1;
    BindTarget(target, w, h);
    if (rows) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, rows[0], w, rows[1]);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Color bg = cam.backgroundColor();
    switch (cam.clearFlags()) {
      case CameraClear::Color:
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::DepthOnly:
        glClearDepth(1);
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::Nothing:
        break;
    }

    Matrix4 view = cam.worldToCameraMatrix();
    // The camera's aspect follows what it draws into.
    Matrix4 proj = glm::perspectiveLH_NO(glm::radians(cam.fieldOfView()), float(w) / float(std::max(1, h)),
                                         cam.nearClipPlane(), cam.farClipPlane());
    Matrix4 viewProj = proj * view;
    Vector3 camPos = cam.transform().position();
    Vector3 camFwd = cam.transform().forward();
    uint32_t mask = cam.cullingMask();

    std::vector<DrawItem> items;
    for (MeshRenderer* m : scene.meshes) {
      int layer = m->sceneObject().layer();
      if (!InMask(mask, layer)) continue;
      auto* f = m->GetComponent<MeshFilter>();
      if (!f || !f->mesh() || f->mesh()->vertexCount() == 0) continue;
      const auto& mats = m->materials();
      float dist = glm::dot(m->worldBounds().center() - camPos, camFwd);
      for (int s = 0; s < f->mesh()->subMeshCount(); ++s) {
        std::shared_ptr<Material> mat =
            mats.empty() ? nullptr : mats[std::min<size_t>(static_cast<size_t>(s), mats.size() - 1)];
        int queue = mat ? mat->renderQueue() : Material::kGeometryQueue;
        if (queue < 0) queue = Material::kGeometryQueue;  // -1: the shader's own queue
        items.push_back({DrawKind::Mesh, m, layer, queue, dist, s, mat});
      }
    }
    for (SpriteRenderer* s : scene.sprites) {
      int layer = s->sceneObject().layer();
      if (!InMask(mask, layer)) continue;
      float dist = glm::dot(s->transform().position() - camPos, camFwd);
      items.push_back(
          {DrawKind::Sprite, s, layer, Material::kTransparentQueue + s->sortingOrder(), dist, 0, nullptr});
    }
    for (ParticleSystem* p : scene.particles) {
      int layer = p->sceneObject().layer();
      if (!InMask(mask, layer) || p->particleCount() == 0) continue;
      float dist = glm::dot(p->transform().position() - camPos, camFwd);
      items.push_back({DrawKind::Particles, p, layer, Material::kTransparentQueue, dist, 0, nullptr});
    }
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
      if (a.queue != b.queue) return a.queue < b.queue;
      bool transparent = a.queue >= 2500;
      return transparent ? a.distance > b.distance : a.distance < b.distance;
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // clockwise front faces, as the meshes are built
    for (const DrawItem& it : items) {
      bool transparent = it.queue >= 2500;
      if (transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
      if (it.kind == DrawKind::Mesh) {
        auto* m = static_cast<MeshRenderer*>(it.source);
        auto mesh = m->GetComponent<MeshFilter>()->mesh();
        GpuMesh* g = UseMesh(mesh);
        if (static_cast<size_t>(it.subMesh) >= g->ranges.size() || !g->ranges[it.subMesh].second) continue;
        const Material* mat = it.material.get();
        bool universal = mat && ShaderVariant::Uses(*mat);
        uint32_t key = universal ? ShaderVariant::Key(*mat) : 0;
        if (universal && !ShaderVariant::Prepared(key)) {
          if (!warnedUnprepared)
            Console::Warning(
                "Renderer: a '" + std::string(ShaderVariant::ShaderName) +
                "' material has no lighting keyword (its features were never written); drawn plain");
          warnedUnprepared = true;
          universal = false;
        }
        bool unlitShader = mat && (mat->shader().rfind("Unlit", 0) == 0 || mat->shader() == "Sprite");
        // The coverage pass draws every material alike.
        if (rows) universal = false;
        const Program& p = rows ? coverage : universal ? Variant(key) : (unlitShader ? unlit : lit);
        glUseProgram(p.id);
        if (universal) UniversalBlend(*mat, transparent);
        float cull = mat ? mat->GetFloat("_Cull", 2) : 2;
        if (cull < 0.5f) {
          glDisable(GL_CULL_FACE);
        } else {
          glEnable(GL_CULL_FACE);
          glCullFace(cull < 1.5f ? GL_FRONT : GL_BACK);
        }
        Matrix4 model = m->transform().localToWorldMatrix();
        glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
        SetMaterial(p, mat, transparent);
        if (universal) {
          glUniform1f(p.cutoff, mat->GetFloat("_Cutoff", 0.5f));
          glActiveTexture(GL_TEXTURE2);
          glBindTexture(GL_TEXTURE_2D, TextureName(mat->GetTexture("_BumpMap")));
          glUniform1i(p.bump, 2);
          glActiveTexture(GL_TEXTURE3);
          glBindTexture(GL_TEXTURE_2D, TextureName(mat->GetTexture("_Cube")));
          glUniform1i(p.cube, 3);
          glActiveTexture(GL_TEXTURE0);
        }
        if (&p == &lit || (universal && !ShaderVariant::Unlit(key))) {
          SetLighting(p, lights, it.layer, m->receiveShadows(), camPos);
          glActiveTexture(GL_TEXTURE1);
          glBindTexture(GL_TEXTURE_2D, shadowLight >= 0 ? shadowTex : 0);
          glUniform1i(p.shadowMap, 1);
          glActiveTexture(GL_TEXTURE0);
        }
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g->ranges[it.subMesh].second), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(g->ranges[it.subMesh].first * sizeof(uint32_t)));
        glBindVertexArray(0);
        ++owner->stats_.drawCalls;
      } else {
        glDisable(GL_CULL_FACE);
        glUseProgram(unlit.id);
        glUniformMatrix4fv(unlit.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        Matrix4 identity(1);
        glUniformMatrix4fv(unlit.model, 1, GL_FALSE, glm::value_ptr(identity));
        glUniform4f(unlit.color, 1, 1, 1, 1);
        glUniform1f(unlit.ignoreVertexColor, 0);
        glUniform1i(unlit.transparent, 1);
        std::vector<float> data;
        size_t quads = 0;
        if (it.kind == DrawKind::Sprite) {
          auto* s = static_cast<SpriteRenderer*>(it.source);
          Vector3 c[4];
          s->LocalCorners(c);
          Matrix4 model = s->transform().localToWorldMatrix();
          Vector4 uv = s->sprite() ? s->sprite()->uv() : Vector4(0, 0, 1, 1);
          if (s->flipX()) std::swap(uv.x, uv.z);
          if (s->flipY()) std::swap(uv.y, uv.w);
          Vector2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
          for (int i = 0; i < 4; ++i) PushVertex(data, Vector3(model * Vector4(c[i], 1)), s->color(), uvs[i]);
          quads = 1;
          BindTexture(unlit, s->sprite() ? TextureName(s->sprite()->texture()) : 0);
        } else {
          auto* ps = static_cast<ParticleSystem*>(it.source);
          Vector3 right = cam.transform().right(), up = cam.transform().up();
          // Far particles first, so blending stacks correctly.
          std::vector<const ParticleSystem::Particle*> order;
          for (const auto& pt : ps->particles()) order.push_back(&pt);
          std::stable_sort(order.begin(), order.end(), [&](auto* a, auto* b) {
            return glm::dot(a->position - camPos, camFwd) > glm::dot(b->position - camPos, camFwd);
          });
          for (const auto* pt : order) {
            float half = ps->CurrentSize(*pt) * 0.5f;
            Color col = ps->CurrentColor(*pt);
            Vector3 r = right * half, u = up * half;
            PushVertex(data, pt->position - r - u, col, {0, 0});
            PushVertex(data, pt->position + r - u, col, {1, 0});
            PushVertex(data, pt->position + r + u, col, {1, 1});
            PushVertex(data, pt->position - r + u, col, {0, 1});
            ++quads;
          }
          BindTexture(unlit, TextureName(ps->texture() ? ps->texture() : SoftDot()));
        }
        EnsureStream(quads);
        DrawStream(data, 0, quads);
      }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    ++owner->stats_.cameraRenders;
  }

  const std::shared_ptr<Texture>& SoftDot() {
    static const std::shared_ptr<Texture> dot = [] {
      auto t = std::make_shared<Texture2D>(32, 32);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          float dx = (x + 0.5f) / 16.0f - 1, dy = (y + 0.5f) / 16.0f - 1;
          float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
          t->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
        }
      return std::shared_ptr<Texture>(t);
    }();
    return dot;
  }

  void DrawBatch(const QuadBatch& b, int w, int h) {
    if (b.empty()) return;
    std::vector<float> data;
    data.reserve(b.vertices().size() * kFloatsPerVertex);
    for (const auto& v : b.vertices()) PushVertex(data, Vector3(v.position, 0), v.color, v.uv);
    EnsureStream(b.vertices().size() / 4);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(unlit.id);
    Matrix4 ortho = glm::ortho(0.0f, float(w), 0.0f, float(h), -1.0f, 1.0f);
    Matrix4 identity(1);
    glUniformMatrix4fv(unlit.viewProj, 1, GL_FALSE, glm::value_ptr(ortho));
    glUniformMatrix4fv(unlit.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniform4f(unlit.color, 1, 1, 1, 1);
    glUniform1f(unlit.ignoreVertexColor, 0);
    glUniform1i(unlit.transparent, 1);
    // One upload, then one draw per run.
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    for (const auto& run : b.runs()) {
      if (run.clip) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(std::floor(run.clipRect.x)),
                  static_cast<GLint>(std::floor(run.clipRect.y)),
                  static_cast<GLsizei>(std::max(0.0f, std::ceil(run.clipRect.z))),
                  static_cast<GLsizei>(std::max(0.0f, std::ceil(run.clipRect.w))));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      BindTexture(unlit, TextureName(run.texture));
      glBindVertexArray(streamVao);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count / 4 * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(run.first / 4 * 6 * sizeof(uint32_t)));
      ++owner->stats_.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  // Cameras drawing to the screen, in depth order, each followed by its overlays; then the top overlays.
  // target null: the window.
  void DrawScreen(const std::shared_ptr<RenderTexture>& target) {
    SceneLists scene = Gather();
    int w = 1, h = 1;
    BindTarget(target, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* cam : Camera::allCameras()) {
      if (cam->targetTexture()) continue;
      DrawCamera(*cam, scene, target);
      Overlays(cam, target, w, h);
    }
    Overlays(nullptr, target, w, h);
    if (!owner->painters_.empty()) {
      int tw = 1, th = 1;
      BindTarget(target, tw, th);
      for (ScreenPainter* p : owner->painters_) p->PaintScreen(w, h);
    }
    ++owner->stats_.screenRenders;
  }

  void Overlays(const Camera* after, const std::shared_ptr<RenderTexture>& target, int w, int h) {
    if (owner->overlays_.empty()) return;
    batch.Clear();
    for (ScreenOverlay* o : owner->overlays_) o->BuildOverlay(after, w, h, batch);
    if (batch.empty()) return;
    int tw = 1, th = 1;
    BindTarget(target, tw, th);
    DrawBatch(batch, w, h);
  }

  // Draws the owed picture of a target now (none owed: nothing).
  void DrawOwed(uint64_t id) {
    auto it = owed.find(id);
    if (it == owed.end()) return;
    Owed o = std::move(it->second);
    owed.erase(it);
    std::shared_ptr<RenderTexture> rt = o.target.lock();
    if (!rt || !ready || generation != GraphicsDevice::generation() || !GraphicsDevice::Ensure()) return;
    SceneLists scene = Gather();
    for (Camera* c : o.cameras) DrawCamera(*c, scene, rt);
  }
  void DrawAllOwed() {
    while (!owed.empty()) DrawOwed(owed.begin()->first);
  }
  // Before a camera stops drawing into its target as it did: the pictures it owes are drawn.
  void DrawOwedBy(const Camera* camera) {
    std::vector<uint64_t> ids;
    for (const auto& [id, o] : owed)
      if (std::find(o.cameras.begin(), o.cameras.end(), camera) != o.cameras.end()) ids.push_back(id);
    for (uint64_t id : ids) DrawOwed(id);
  }

  SceneLists Gather() {
    SceneLists scene;
    if (Engine* e = Engine::Current())
      for (SceneObject* root : e->RootObjects()) Collect(root, scene);
    return scene;
  }

  std::shared_ptr<RenderTexture> ScreenTarget() {
    Engine* e = Engine::Current();
    int w = e ? e->screenWidth() : 1, h = e ? e->screenHeight() : 1;
    if (!screen || screen->width() != w || screen->height() != h) {
      screen = std::make_shared<RenderTexture>(w, h, 24);
      screenValid = false;
    }
    return screen;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
}

Renderer::~Renderer() {
  impl_->Release();
}

Renderer& Renderer::Get() {
  return Engine::Current()->System<Renderer>();
}

bool Renderer::available() {
  return impl_->Ensure();
}

bool Renderer::RenderCamera(Camera& camera) {
  if (!impl_->Ensure()) return false;
  // What it draws may show other targets (and may draw over its own).
  impl_->DrawAllOwed();
  ++pass_;
  SceneLists scene = impl_->Gather();
  std::shared_ptr<RenderTexture> target = camera.targetTexture();
  if (!target) {
    target = impl_->ScreenTarget();
    impl_->screenValid = true;
  }
  impl_->DrawCamera(camera, scene, target);
  return true;
}

bool Renderer::RenderCoverage(Camera& camera, int firstRow, int rows) {
  std::shared_ptr<RenderTexture> target = camera.targetTexture();
  if (!target || !impl_->Ensure()) return false;
  impl_->DrawAllOwed();
  ++pass_;
  SceneLists scene = impl_->Gather();
  int band[2] = {std::clamp(firstRow, 0, target->height()),
                 std::clamp(rows, 0, target->height() - std::clamp(firstRow, 0, target->height()))};
  impl_->DrawCamera(camera, scene, target, band);
  return true;
}

void Renderer::AddCamera(Camera* camera) {
  if (std::find(cameras_.begin(), cameras_.end(), camera) != cameras_.end()) return;
  cameras_.push_back(camera);
  ++camerasVersion_;
}

void Renderer::RemoveCamera(Camera* camera) {
  impl_->DrawOwedBy(camera);
  if (std::erase(cameras_, camera)) ++camerasVersion_;
}

void Renderer::TargetChanging(Camera* camera) {
  impl_->DrawOwedBy(camera);
}

const std::vector<Camera*>& Renderer::camerasInTreeOrder() {
  Engine* e = Engine::Current();
  uint64_t tree = e ? e->hierarchyVersion() : 0;
  if (orderedVersion_ == camerasVersion_ && orderedTree_ == tree) return orderedCameras_;
  orderedVersion_ = camerasVersion_;
  orderedTree_ = tree;
  orderedCameras_ = cameras_;
  TreeOrder::Sort(orderedCameras_);
  return orderedCameras_;
}

Renderer::Resources Renderer::resources() const {
  Resources r;
  for (const auto& [id, m] : impl_->meshes) {
    ++r.meshes;
    r.bytes += static_cast<int64_t>(m.vboBytes + m.eboBytes);
  }
  for (const auto& [id, t] : impl_->textures) {
    ++r.textures;
    r.bytes += int64_t(t.width) * t.height * 4;
  }
  for (const auto& [id, t] : impl_->targets) {
    ++r.targets;
    // Colour, and depth with stencil, four bytes a pixel each.
    r.bytes += int64_t(t.width) * t.height * (t.depth ? 8 : 4);
  }
  return r;
}

bool Renderer::RenderScreen() {
  if (!impl_->Ensure()) return false;
  impl_->DrawAllOwed();
  ++pass_;
  impl_->DrawScreen(impl_->ScreenTarget());
  impl_->screenValid = true;
  return true;
}

std::shared_ptr<Texture2D> Renderer::CaptureScreen() {
  if (!RenderScreen()) return nullptr;
  auto rt = impl_->ScreenTarget();
  auto img = std::make_shared<Texture2D>(rt->width(), rt->height());
  std::vector<Color32> pixels(size_t(rt->width()) * rt->height());
  if (!ReadPixels(rt.get(), 0, 0, rt->width(), rt->height(), pixels.data())) return nullptr;
  img->SetPixels32(std::move(pixels));
  img->Apply();
  return img;
}

bool Renderer::SaveScreenshot(const std::string& path) {
  auto img = CaptureScreen();
  if (!img) {
    Console::Error("Renderer: no screenshot (" + GraphicsDevice::lastError() + ")");
    return false;
  }
  std::vector<Color32> px = img->GetPixels32();
  for (auto& p : px) p.a = 255;
  img->SetPixels32(std::move(px));
  return img->SaveToPNG(path);
}

bool Renderer::ReadPixels(const RenderTexture* source, int x, int y, int width, int height, Color32* out) {
  if (!impl_->Ensure() || width <= 0 || height <= 0) return false;
  std::shared_ptr<RenderTexture> src;
  if (source) {
    impl_->DrawOwed(source->InstanceId());
    for (auto& [id, t] : impl_->targets)
      if (id == source->InstanceId()) src = t.texture.lock();
    if (!src) {
      // Never drawn: it holds transparent black.
      std::fill(out, out + size_t(width) * height, Color32{});
      return true;
    }
  } else {
    if (!impl_->screenValid) RenderScreen();
    src = impl_->ScreenTarget();
  }
  GpuTarget* t = impl_->UseTarget(src);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Outside the texture reads as transparent black.
  std::fill(out, out + size_t(width) * height, Color32{});
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(t->width, x + width), y1 = std::min(t->height, y + height);
  if (x1 <= x0 || y1 <= y0) return true;
  std::vector<Color32> block(size_t(x1 - x0) * (y1 - y0));
  glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
  for (int row = y0; row < y1; ++row)
    std::memcpy(out + size_t(row - y) * width + (x0 - x), &block[size_t(row - y0) * (x1 - x0)],
                size_t(x1 - x0) * sizeof(Color32));
  return true;
}

bool Renderer::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest) {
  if (!dest || !impl_->Ensure()) return false;
  // The source may be an owed picture; the copy keeps the depth of the destination's.
  impl_->DrawAllOwed();
  int w = 1, h = 1;
  impl_->BindTarget(dest, w, h);
  QuadBatch b;
  Vector2 corners[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
  Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  b.AddQuad(corners, uvs, Color::White(), source);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // A straight copy: no blending.
  impl_->DrawBatch(b, w, h);
  return true;
}

bool Renderer::ClearTexture(const std::shared_ptr<RenderTexture>& dest, float r, float g, float b, float a) {
  if (!dest || !impl_->Ensure()) return false;
  // All of it goes: a picture owed to it would never show.
  impl_->owed.erase(dest->InstanceId());
  int w = 1, h = 1;
  impl_->BindTarget(dest, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

void Renderer::AddOverlay(ScreenOverlay* overlay) {
  if (std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end()) overlays_.push_back(overlay);
}

void Renderer::RemoveOverlay(ScreenOverlay* overlay) {
  std::erase(overlays_, overlay);
}

void Renderer::AddPainter(ScreenPainter* painter) {
  if (std::find(painters_.begin(), painters_.end(), painter) == painters_.end()) painters_.push_back(painter);
}

void Renderer::RemovePainter(ScreenPainter* painter) {
  std::erase(painters_, painter);
}

void Renderer::OnRender() {
  bool window = !GraphicsDevice::headless();
  // The GPU copies of destroyed assets go in every frame, drawn or not (only when some asset went).
  if (impl_->ready) impl_->SweepDestroyed();
  // Whatever the frame drew, here or before (coverage renders, copies), is done before the next frame.
  struct FrameEnd {
    Impl& impl;
    bool window;
    ~FrameEnd() {
      if (!window && impl.ready && impl.generation == GraphicsDevice::generation()) impl.FinishFrame();
    }
  } frameEnd{*impl_, window};
  Engine* engine = Engine::Current();
  bool plain = engine && engine->options().straightforward;
  bool anyTarget = false;
  if (plain) {
    std::vector<Camera*> all = Camera::allCameras();
    anyTarget = std::any_of(all.begin(), all.end(), [](Camera* c) { return c->targetTexture() != nullptr; });
  } else {
    anyTarget = std::any_of(cameras_.begin(), cameras_.end(), [](Camera* c) {
      return c->targetTexture() != nullptr && c->isActiveAndEnabled();
    });
  }
  if (!window && !anyTarget && !screenRequested_) return;
  if (!impl_->Ensure()) return;
  ++pass_;
  impl_->screenValid = false;
  // Headless, a target camera's picture waits until something reads it (a read-back, a drawing of the
  // screen or of a camera, a copy): a frame whose picture nobody reads before the next one clears it is
  // never drawn. A target whose first camera does not clear it keeps the picture below, drawn now.
  const bool defer = !window && !screenRequested_ && !plain;
  std::optional<SceneLists> scene;
  auto lists = [&]() -> const SceneLists& {
    if (!scene) scene = impl_->Gather();
    return *scene;
  };
  if (anyTarget) {
    std::vector<uint64_t> met, deferred;
    for (Camera* c : Camera::allCameras()) {
      const std::shared_ptr<RenderTexture>& t = c->targetTexture();
      if (!t) continue;
      const uint64_t id = t->InstanceId();
      if (std::find(met.begin(), met.end(), id) == met.end()) {
        met.push_back(id);
        const bool clears = c->clearFlags() == CameraClear::Color;
        if (clears)
          impl_->owed.erase(id);
        else
          impl_->DrawOwed(id);
        if (defer && clears) {
          impl_->owed[id] = Impl::Owed{t, {c}};
          deferred.push_back(id);
          continue;
        }
      } else if (std::find(deferred.begin(), deferred.end(), id) != deferred.end()) {
        impl_->owed[id].cameras.push_back(c);
        continue;
      }
      impl_->DrawCamera(*c, lists(), t);
    }
  }
  // The screen may show any target.
  if (window || screenRequested_) impl_->DrawAllOwed();
  if (window) impl_->DrawScreen(nullptr);
  if (screenRequested_) {
    impl_->DrawScreen(impl_->ScreenTarget());
    impl_->screenValid = true;
    screenRequested_ = false;
  }
  impl_->SweepDestroyed();
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) Console::Warning("Renderer: GL error " + std::to_string(err));
}

void Renderer::OnShutdown() {
  impl_->Release();
}

}  // namespace gm
