#include "content/BodyMesher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "content/CarSubMesh.h"

namespace gm::content {

namespace {
constexpr float kPi = 3.14159265358979f;

// How far up the cabin side the window edges lie: foot of the cabin, bottom of the side glass, edge of the
// windscreen, top of the side glass. The ring is split into segments at these lines.
constexpr std::array<float, 4> kRises = {0.0f, 0.10f, 0.25f, 0.83f};
enum Segment { kLower = 0, kShoulder = 1, kGlassLow = 2, kGlassHigh = 3, kRoof = 4, kSegments = 5 };
// Cabin factors that bound the windscreen and rear glass, and where the side glass starts.
constexpr float kRampGlassLow = 0.08f, kRampGlassHigh = 0.86f, kSideGlass = 0.96f;
constexpr float kPillarHalfWidth = 0.045f;

float SPow(float v, float e) {
  float m = std::pow(std::fabs(v), e);
  return v < 0 ? -m : m;
}

using Curve2 = std::function<Vector2(float)>;

float Length(const Curve2& c, int samples = 48) {
  float len = 0;
  Vector2 prev = c(0);
  for (int i = 1; i <= samples; ++i) {
    Vector2 p = c(static_cast<float>(i) / samples);
    len += glm::length(p - prev);
    prev = p;
  }
  return len;
}

// count points along c at equal arc-length steps, from its start (included) to its end (excluded).
void Resample(const Curve2& c, int count, std::vector<Vector2>& out, int samples = 48) {
  std::vector<float> ts(samples + 1), lens(samples + 1, 0.0f);
  Vector2 prev = c(0);
  for (int i = 0; i <= samples; ++i) {
    ts[i] = static_cast<float>(i) / samples;
    Vector2 p = c(ts[i]);
    if (i > 0) lens[i] = lens[i - 1] + glm::length(p - prev);
    prev = p;
  }
  float total = lens.back();
  size_t k = 0;
  for (int j = 0; j < count; ++j) {
    float target = total * static_cast<float>(j) / static_cast<float>(count);
    while (k + 1 < lens.size() && lens[k + 1] < target) ++k;
    float span = k + 1 < lens.size() ? lens[k + 1] - lens[k] : 0;
    float f = span > 1e-9f ? (target - lens[k]) / span : 0;
    float t = k + 1 < ts.size() ? ts[k] + (ts[k + 1] - ts[k]) * f : 1;
    out.push_back(c(t));
  }
}

struct Layout {
  std::array<int, kSegments> counts{};
  int half = 0;  // points of a half ring minus one (bottom centre to top centre)
};

std::array<Curve2, kSegments> SegmentCurves(const BodySurface& surface, const BodySurface::Section& s) {
  float shoulder = surface.ShoulderAngle();
  std::array<float, 5> xs;
  for (size_t i = 0; i < kRises.size(); ++i) xs[i] = surface.CabinX(s, kRises[i]);
  xs[4] = 0;
  std::array<Curve2, kSegments> curves;
  curves[kLower] = [&surface, s, shoulder](float t) {
    return surface.Outline(s, -kPi / 2 + (shoulder + kPi / 2) * t);
  };
  for (int k = 1; k < kSegments; ++k) {
    float a = xs[k - 1], b = xs[k];
    curves[k] = [&surface, s, a, b](float t) {
      float x = a + (b - a) * t;
      return Vector2(x, surface.TopY(s, x));
    };
  }
  return curves;
}

std::vector<Vector2> HalfRing(const BodySurface& surface, const BodySurface::Section& s,
                              const Layout& layout) {
  std::vector<Vector2> out;
  out.reserve(static_cast<size_t>(layout.half) + 1);
  auto curves = SegmentCurves(surface, s);
  for (int k = 0; k < kSegments; ++k) Resample(curves[k], layout.counts[k], out);
  out.push_back(Vector2(0, surface.TopY(s, 0)));
  return out;
}

// z of the stations from nose to tail (poles excluded): equal steps along the side outline of the rounded
// ends, with the window edges inserted as stations of their own.
std::vector<float> Stations(const BodySurface& surface, float spacing, float sideScale) {
  const BodyProfile& p = surface.profile();
  float hl = p.halfLength(), e = 2 / p.endExponent;
  Curve2 side = [hl, e, sideScale](float t) {
    float a = kPi * t;
    return Vector2(hl * SPow(std::cos(a), e), sideScale * SPow(std::sin(a), e));
  };
  float total = Length(side, 2048);
  int count = std::max(8, static_cast<int>(std::lround(total / spacing)));
  std::vector<Vector2> points;
  Resample(side, count, points, 2048);
  std::vector<float> breaks;
  for (bool front : {true, false})
    for (float v : {kRampGlassLow, kRampGlassHigh, kSideGlass}) breaks.push_back(surface.RampZ(front, v));
  for (float u : p.pillars)
    for (float d : {-kPillarHalfWidth, kPillarHalfWidth}) breaks.push_back(p.ZAt(u) + d);
  std::vector<float> z;
  for (size_t i = 1; i < points.size(); ++i) {
    float zi = points[i].x;
    bool nearBreak = std::any_of(breaks.begin(), breaks.end(),
                                 [&](float b) { return std::fabs(b - zi) < spacing * 0.45f; });
    if (!nearBreak) z.push_back(zi);
  }
  for (float b : breaks)
    if (b > -hl + spacing && b < hl - spacing) z.push_back(b);
  std::sort(z.begin(), z.end(), std::greater<float>());
  z.erase(std::unique(z.begin(), z.end(), [](float a, float b) { return std::fabs(a - b) < 1e-4f; }),
          z.end());
  return z;
}

// Which sub-mesh a quad of the skin belongs to, from its segment on the ring and its place along the car.
int Classify(const BodySurface& surface, int segment, float z) {
  const BodyProfile& p = surface.profile();
  float g = surface.CabinFactor(z);
  if (g <= 0 || segment < kGlassLow) return kCarPaint;
  bool frontRamp = z > p.ZAt(p.windshieldTop), rearRamp = z < p.ZAt(p.rearTop);
  bool rampGlass = g > kRampGlassLow && g < kRampGlassHigh && segment >= kGlassHigh;
  if (frontRamp && rampGlass) return kCarGlass;
  if (p.softTop && segment >= kGlassHigh && !frontRamp) return kCarTrim;
  if (rearRamp && rampGlass) return kCarGlass;
  if (g > kSideGlass && segment <= kGlassHigh) {
    for (float u : p.pillars)
      if (std::fabs(z - p.ZAt(u)) < kPillarHalfWidth) return kCarPaint;
    return kCarGlass;
  }
  return kCarPaint;
}

}  // namespace

BodyMesher::Result BodyMesher::Build(const BodySurface& surface, MeshBuilder& builder) {
  const BodyProfile& p = surface.profile();
  // Layout from the section in the middle of the cabin, where the ring is longest.
  float zRef = (p.ZAt(p.windshieldTop) + p.ZAt(p.rearTop)) * 0.5f;
  BodySurface::Section ref = surface.At(zRef);
  auto refCurves = SegmentCurves(surface, ref);
  std::array<float, kSegments> lens{};
  float ring = 0;
  for (int k = 0; k < kSegments; ++k) ring += 2 * (lens[k] = Length(refCurves[k]));
  float sideScale = 0.5f * (p.halfWidth + 0.5f * (p.roofHeight - p.groundClearance));
  float side = 2 * p.halfLength() + 2 * sideScale;
  Result result;
  result.spacing = std::clamp(std::sqrt(side * ring / kTargetGridVertices), 0.03f, 0.12f);
  Layout layout;
  for (int k = 0; k < kSegments; ++k) {
    layout.counts[k] = std::max(k == kLower ? 8 : 2, static_cast<int>(std::lround(lens[k] / result.spacing)));
    layout.half += layout.counts[k];
  }
  const int M = 2 * layout.half;
  std::array<int, kSegments> bounds{};
  for (int k = 0, acc = 0; k < kSegments; ++k) bounds[k] = (acc += layout.counts[k]);
  auto segmentOfQuad = [&](int i) {
    int j = i < layout.half ? i : M - i - 1;  // mirrored onto the right half
    for (int k = 0; k < kSegments; ++k)
      if (j < bounds[k]) return k;
    return static_cast<int>(kRoof);
  };

  std::vector<float> zs = Stations(surface, result.spacing, sideScale);
  const int R = static_cast<int>(zs.size());
  result.stations = R;
  result.ringSize = M;

  // The grid: front pole, R rings of M points, rear pole.
  std::vector<Vector3> pos;
  pos.reserve(static_cast<size_t>(R * M + 2));
  float hl = p.halfLength();
  BodySurface::Section front = surface.At(hl), rear = surface.At(-hl);
  pos.emplace_back(0, front.mid, hl);
  for (float z : zs) {
    BodySurface::Section s = surface.At(z);
    std::vector<Vector2> half = HalfRing(surface, s, layout);
    for (int i = 0; i < M; ++i) {
      int j = i <= layout.half ? i : M - i;
      float sign = i <= layout.half ? 1.0f : -1.0f;
      Vector2 q = half[static_cast<size_t>(j)];
      float x = surface.ArchRecess(q.x, q.y, z);
      pos.emplace_back(sign * x, q.y, z);
    }
  }
  pos.emplace_back(0, rear.mid, -hl);
  const uint32_t rearPole = static_cast<uint32_t>(pos.size() - 1);
  auto at = [&](int r, int i) { return static_cast<uint32_t>(1 + r * M + ((i % M + M) % M)); };

  struct Tri {
    uint32_t a, b, c;
    int cls;
  };
  std::vector<Tri> tris;
  tris.reserve(static_cast<size_t>(2 * R * M));
  auto quad = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, int cls) {
    if (glm::length(pos[a] - pos[c]) <= glm::length(pos[b] - pos[d])) {
      tris.push_back({a, b, c, cls});
      tris.push_back({a, c, d, cls});
    } else {
      tris.push_back({a, b, d, cls});
      tris.push_back({b, c, d, cls});
    }
  };
  for (int i = 0; i < M; ++i) {
    tris.push_back({0, at(0, i + 1), at(0, i), kCarPaint});
    tris.push_back({rearPole, at(R - 1, i), at(R - 1, i + 1), kCarPaint});
  }
  for (int r = 0; r + 1 < R; ++r) {
    float zc = 0.5f * (zs[static_cast<size_t>(r)] + zs[static_cast<size_t>(r + 1)]);
    for (int i = 0; i < M; ++i)
      quad(at(r, i), at(r, i + 1), at(r + 1, i + 1), at(r + 1, i), Classify(surface, segmentOfQuad(i), zc));
  }
  // Face outwards (positive enclosed volume).
  double volume = 0;
  for (const Tri& t : tris) volume += glm::dot(pos[t.a], glm::cross(pos[t.b], pos[t.c]));
  if (volume < 0)
    for (Tri& t : tris) std::swap(t.b, t.c);

  // The underside faces the ground: no viewpoint sees it, so it is black underbody rather than paint.
  for (Tri& t : tris) {
    if (t.cls != kCarPaint) continue;
    Vector3 f = glm::cross(pos[t.b] - pos[t.a], pos[t.c] - pos[t.a]);
    float len = glm::length(f);
    if (len > 1e-12f && f.y < -0.5f * len) t.cls = kCarTrim;
  }

  // Smooth normals over the whole skin, before glass and paint part company.
  std::vector<Vector3> nor(pos.size(), Vector3(0));
  for (const Tri& t : tris) {
    Vector3 f = glm::cross(pos[t.b] - pos[t.a], pos[t.c] - pos[t.a]);
    nor[t.a] += f;
    nor[t.b] += f;
    nor[t.c] += f;
  }
  for (auto& n : nor) {
    float len = glm::length(n);
    n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
  }

  // Each sub-mesh takes its own copies of the vertices it uses, in grid order.
  for (int cls : {static_cast<int>(kCarPaint), static_cast<int>(kCarGlass), static_cast<int>(kCarTrim)}) {
    std::vector<char> used(pos.size(), 0);
    for (const Tri& t : tris)
      if (t.cls == cls) used[t.a] = used[t.b] = used[t.c] = 1;
    std::vector<uint32_t> map(pos.size(), 0);
    for (size_t v = 0; v < pos.size(); ++v)
      if (used[v]) map[v] = builder.AddVertex(pos[v], nor[v]);
    for (const Tri& t : tris)
      if (t.cls == cls) builder.AddTriangle(cls, map[t.a], map[t.b], map[t.c]);
  }
  return result;
}

}  // namespace gm::content
