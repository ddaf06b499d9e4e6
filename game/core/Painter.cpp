/*
 * Turns a held touch into work on the car's vertices. OnUpdate eases the tool back to rest while
 * nothing is held and otherwise calls WorkAt, which redraws the silhouette when it is stale, lets
 * PickPoint shift the touch onto the car, casts a ray through that point and passes the hit to
 * Work. Work edits the selected vertices mesh by mesh and ends with the car's state check.
 * Manager's events change the tool, colour and size between frames, while the phase number is read
 * afresh wherever it decides a value.
 */
#include "game/core/Painter.h"

#include <algorithm>
#include <cmath>

#include "game/core/ColorContainer.h"
#include "game/core/Control.h"
#include "game/core/Dimmer.h"
#include "game/core/Manager.h"
#include "game/core/PainterObjectContainer.h"
#include "game/core/Parameter.h"
#include "game/core/RepairableObject.h"
#include "game/core/ShaderProperties.h"
#include "platform/core/Engine.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vectors.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"

namespace Gearmend {

std::vector<gm::Color> Painter::_usedColors;

namespace {

// Hands the registry a callback that empties the static list, which belongs to no single painter
// and would otherwise outlive them.
const bool registered = gm::StaticRegistry::Register([] { Painter::ClearUsedColors(); });

// A surface farther than this along the ray is not hit, and WorkAt then returns false without
// touching the car.
constexpr float kRayLength = 10;
// A rate per second: OnUpdate multiplies it by the frame time, so a full-speed frame of 0.02 s
// turns the rotor by 36.
constexpr float kRotorTopSpeed = 1800;
constexpr float kSprayDistance = 0.6f;
// How many selection entries the loops look ahead. They test the bound first, so the last 12
// vertices are worked without a prefetch.
constexpr size_t kPrefetch = 12;

// Any alpha above 0 counts as car, even a faint edge. Callers must keep x and y inside the image.
bool Opaque(const gm::Texture2D& t, int x, int y) {
  return t.GetPixel32(x, y).a > 0;
}

// Linear blends written out here: they run for every vertex under the tool.
gm::Vector3 Toward(const gm::Vector3& a, const gm::Vector3& b, float t) {
  // The factor is not clamped here; callers clamp it to 0..1 so that a long frame cannot overshoot
  // the target.
  return a + (b - a) * t;
}
gm::Color Toward(const gm::Color& a, const gm::Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Normals count as restored within 0.01 (strictly), as Extensions::Vector3Equal decides.
constexpr float kNormalTolerance = 0.01f;
// Compares squared lengths to save the root. A difference of 0.006 on all three axes gives
// 0.000108, above 0.0001, so those normals still differ.
bool Same(const gm::Vector3& a, const gm::Vector3& b) {
  gm::Vector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < kNormalTolerance * kNormalTolerance;
}

bool Straightforward() {
  gm::Engine* engine = gm::Engine::Current();
  return engine && engine->options().straightforward;
}

bool Inside(int x, int y) {
  return x >= 0 && y >= 0 && x < Painter::SilhouetteSize && y < Painter::SilhouetteSize;
}

}  // namespace

// Defined here because the header only declares ObjectContainer, and the unique_ptr members need
// its full definition to destroy it.
Painter::Painter() = default;
Painter::~Painter() = default;

Painter* Painter::Assemble(gm::SceneObject* polisherObject, gm::SceneObject* airbrushObject, gm::Camera* game,
                           gm::Camera* input, uint32_t rayLayers) {
  gm::SceneObject* object = gm::SceneObject::Create("Painter");
  // Stays inactive until the fields are filled: OnCreate builds a container only for a tool whose
  // reference is already set.
  object->SetActive(false);
  auto* painter = object->AddComponent<Painter>();
  painter->polisher = polisherObject;
  painter->airbrush = airbrushObject;
  painter->gameCamera = game;
  painter->inputCamera = input;
  painter->layers = rayLayers;
  object->SetActive(true);
  return painter;
}

void Painter::ClearUsedColors() {
  (void)registered;
  _usedColors.clear();
}

const std::vector<gm::Color>& Painter::UsedColors() {
  return _usedColors;
}

// ---- values ----

gm::Color Painter::Color() const {
  // Polishing has a fixed target whatever paint is chosen; white stands in when no paint is
  // available.
  if (Manager::Phase() == 0) return BaseColor;
  ColorContainer* c = Manager::Color();
  return c ? c->value : gm::Color::White();
}

float Painter::Metallic() const {
  if (Manager::Phase() == 0) return 0.1f;
  ColorContainer* c = Manager::Color();
  return c ? c->metallic : 0.0f;
}

float Painter::Smoothness() const {
  if (Manager::Phase() == 0) return 0;
  ColorContainer* c = Manager::Color();
  return c ? c->smoothness : 0.0f;
}

// The upgrade factor scales the reach: at a factor of 1.2 the polisher works within 0.35 * 1.2 =
// 0.42 of the hit.
float Painter::Radius() const {
  if (Manager::Phase() == 0) return polishingRadius * Manager::Polishing().Factor();
  return paintingRadius * Manager::Painting().Factor();
}

// ---- life ----

void Painter::OnCreate() {
  _texture = std::make_unique<gm::Texture2D>(SilhouetteSize, SilhouetteSize);
  _texture->SetFilterMode(gm::FilterMode::Point);
  if (gm::SceneObject* p = polisher.Get()) {
    _polisher = std::make_unique<ObjectContainer>(*p);
    // Passing true places the tool at its size-adjusted rest pose at once, so it does not glide
    // there in the first frames.
    _polisher->SetSize(Manager::Polishing().Factor(), true);
  }
  if (gm::SceneObject* a = airbrush.Get()) {
    ColorContainer* c = Manager::Color();
    _airbrush = std::make_unique<ObjectContainer>(*a, c ? c->value : gm::Color::White());
    _airbrush->SetSize(Manager::Painting().Factor(), true);
    _airbrush->SetActive(false);
  }
  // The polisher is the current tool until a phase event says otherwise, which is why the airbrush
  // was just hidden.
  _tool = _polisher.get();
  Manager::OnPhaseChange.Add(this, &Painter::PhaseChanged);
  Manager::OnObjectLoad.Add(this, &Painter::ObjectLoaded);
  Manager::OnColorChange.Add(this, &Painter::ColorChanged);
  Manager::OnQualityControl.Add(this, &Painter::QualityControlled);
  Parameter::OnUpgrade.Add(this, &Painter::ParameterUpgraded);
  _subscribed = true;
}

void Painter::OnDestroy() {
  // The flag makes this a no-op when OnCreate never subscribed or when it runs a second time.
  if (!_subscribed) return;
  _subscribed = false;
  Manager::OnPhaseChange.Remove(this, &Painter::PhaseChanged);
  Manager::OnObjectLoad.Remove(this, &Painter::ObjectLoaded);
  Manager::OnColorChange.Remove(this, &Painter::ColorChanged);
  Manager::OnQualityControl.Remove(this, &Painter::QualityControlled);
  Parameter::OnUpgrade.Remove(this, &Painter::ParameterUpgraded);
}

void Painter::PhaseChanged(int phase) {
  if (_polisher) _polisher->SetActive(phase == 0);
  if (_airbrush) _airbrush->SetActive(phase == 1);
  // Any phase other than 0 selects the airbrush, even one that shows neither tool; OnUpdate
  // returns before using it when the phase is above 1.
  _tool = phase == 0 ? _polisher.get() : _airbrush.get();
}

void Painter::ObjectLoaded() {
  _textureInitialized = false;
  _usedColors.clear();
  // The paint may stay the same across cars, with no colour event, so the flag is raised here to
  // get it recorded for the new car too.
  _colorChanged = true;
}

void Painter::ColorChanged(const ColorContainer& color) {
  if (_airbrush) _airbrush->SetColor(color.value);
  // Only marks the change: Work adds the colour to the list once paint reaches a vertex, so a
  // colour that is chosen but not used is left out.
  _colorChanged = true;
}

void Painter::QualityControlled() {
  if (_polisher) _polisher->SetActive(false);
  if (_airbrush) _airbrush->SetActive(false);
}

void Painter::ParameterUpgraded(const std::string&) {
  // Passing false moves only the rest pose, so an upgrade during work does not make the tool jump;
  // it glides there after release.
  if (_polisher) _polisher->SetSize(Manager::Polishing().Factor(), false);
  if (_airbrush) _airbrush->SetSize(Manager::Painting().Factor(), false);
}

// ---- frames ----

void Painter::OnUpdate() {
  int phase = Manager::Phase();
  if (phase > 1 || Manager::QualityControl) return;
  const float dt = gm::Time::deltaTime();
  const bool held = Control::Input;
  // Spins up and down smoothly. At 0.02 s a frame a fifth of the gap closes each time, so a held
  // touch gives 0, 360, 648 and so on.
  _rotorSpeed = gm::Mathf::Lerp(_rotorSpeed, held ? kRotorTopSpeed : 0.0f, dt * 10);
  if (_tool) _tool->Rotate(_rotorSpeed * dt);
  if (!held || !Manager::RepairableObject()) {
    // The view changes while the camera moves, so the plain form draws the silhouette anew at the next
    // touch (otherwise the view it showed is compared).
    if (Manager::CameraAnimating && Straightforward()) _textureInitialized = false;
    // Rest poses are local, so the tool returns to its place relative to its parent even if the
    // parent has moved.
    if (_tool) {
      _tool->SetLocalPosition(
          gm::Vectors::Lerp(_tool->LocalPosition(), _tool->defaultPosition, gm::Mathf::Clamp01(dt * 10)));
      _tool->SetLocalRotation(gm::Rotation::Lerp(_tool->LocalRotation(), _tool->defaultRotation, dt * 10));
      _tool->Play(false);
    }
    return;
  }
  WorkAt(Control::Position(), dt);
}

void Painter::ViewNow(int height, SilhouetteView& view) const {
  // Starting from a fresh value drops the parts of the last call and leaves defaults where the
  // camera or car is missing.
  view = SilhouetteView{};
  view.height = height;
  view.radius = Radius();
  gm::Camera* camera = inputCamera.Get();
  if (!camera) return;
  // The lens is the game camera's, as RenderSilhouette sets it.
  const gm::Camera& lens = gameCamera.Get() ? *gameCamera.Get() : *camera;
  view.position = camera->transform().position();
  view.rotation = camera->transform().rotation();
  view.fov = lens.fieldOfView();
  view.nearClip = lens.nearClipPlane();
  view.farClip = lens.farClipPlane();
  view.mask = camera->cullingMask();
  RepairableObject* car = Manager::RepairableObject();
  // Kept for comparison only. The stored view can outlast the car, so do not dereference this
  // pointer later.
  view.car = car;
  if (!car) return;
  view.parts.reserve(car->renderers.size());
  for (const gm::Ref<gm::MeshRenderer>& ref : car->renderers) {
    // A renderer that is gone or has no mesh still adds a part, so losing one shows up as a
    // changed view.
    SilhouettePart part;
    if (gm::MeshRenderer* r = ref.Get()) {
      part.renderer = r;
      part.shown = r->isActiveAndEnabled();
      part.layer = r->sceneObject().layer();
      part.placed = r->transform().changeStamp();
      if (auto* filter = r->sceneObject().GetComponent<gm::MeshFilter>(); filter && filter->mesh()) {
        const gm::Mesh& mesh = *filter->mesh();
        part.mesh = &mesh;
        part.vertices = mesh.vertexCount();
        part.low = mesh.bounds().min();
        part.high = mesh.bounds().max();
      }
    }
    view.parts.push_back(part);
  }
}

// Height is the screen height at a width of 128 texels, and offset is the row where the centred
// square starts. A 1080 by 1920 screen gives height 228 and offset 50, so rows 50 to 177 are kept.
void Painter::RenderSilhouette(int height, int offset) {
  ++_silhouetteRenders;
  gm::Camera* camera = inputCamera.Get();
  if (!camera) return;
  // The input camera shares the game camera's viewpoint; its lens follows the game camera's.
  if (gm::Camera* game = gameCamera.Get()) {
    camera->SetFieldOfView(game->fieldOfView());
    camera->SetNearClipPlane(game->nearClipPlane());
    camera->SetFarClipPlane(game->farClipPlane());
  }
  auto target = gm::RenderTexture::GetTemporary(SilhouetteSize, height, 24);
  float shadows = gm::RenderSettings::shadowDistance();
  // The shadow distance is a global setting, so it is saved first and put back after the draw, as
  // is the camera's target.
  gm::RenderSettings::SetShadowDistance(0);
  auto previousTarget = camera->targetTexture();
  camera->SetTargetTexture(target);
  // On a screen wider than tall the image is lower than the square; the rows it lacks stay empty.
  int y0 = std::max(0, offset), y1 = std::min(height, offset + SilhouetteSize);
  // Only the alpha of the rows the picking reads matters: those are drawn as coverage (the same alpha as a
  // full draw). The plain form draws the whole image, lit.
  bool drawn = gm::Engine::Current() && !Straightforward()
                   ? gm::Renderer::Get().RenderCoverage(*camera, y0, y1 - y0)
                   : camera->Render();
  camera->SetTargetTexture(previousTarget);
  gm::RenderSettings::SetShadowDistance(shadows);
  // When nothing was drawn, the texture keeps the previous silhouette.
  if (drawn) {
    auto previousActive = gm::RenderTexture::active;
    gm::RenderTexture::active = target;
    // ReadPixels below writes only the rows that exist, so the others are cleared first or they
    // would keep texels from an earlier image.
    if (y0 > offset || y1 < offset + SilhouetteSize) _texture->Fill(gm::Color(0, 0, 0, 0));
    // On a 1920 by 1080 screen height is 72 and offset -28: rows 0 to 71 land in texture rows 28
    // to 99.
    if (y1 > y0) _texture->ReadPixels(0, y0, SilhouetteSize, y1 - y0, 0, y0 - offset);
    _texture->Apply();
    gm::RenderTexture::active = previousActive;
  }
  gm::RenderTexture::ReleaseTemporary(target);
}

gm::Vector3 Painter::PickPoint(const gm::Vector3& screen) const {
  gm::Engine* engine = gm::Engine::Current();
  if (!engine || engine->screenWidth() <= 0) return screen;
  const float width = static_cast<float>(engine->screenWidth());
  const float a = SilhouetteSize / width;
  const int height = gm::Mathf::RoundToInt(a * static_cast<float>(engine->screenHeight()));
  const int offset = gm::Mathf::RoundToInt(static_cast<float>(height - SilhouetteSize) * 0.5f);
  // Maps the screen point to a texel. On a 1080 by 1920 screen the centre (540, 960) becomes x 64
  // and y 113.8 - 50, rounded to 64. Touches outside the square clamp to its edge.
  const int x = gm::Mathf::Clamp(gm::Mathf::RoundToInt(a * screen.x), 0, SilhouetteSize - 1);
  const int y = gm::Mathf::Clamp(gm::Mathf::RoundToInt(a * screen.y - static_cast<float>(offset)), 0,
                                 SilhouetteSize - 1);
  const gm::Texture2D& t = *_texture;
  // On the car the exact point is returned, so no precision is lost to the coarse texels.
  if (Opaque(t, x, y)) return screen;
  // Beside the car: search towards the middle of the image. In the lower half the first car texel upwards
  // is often the car's lower edge (sills, wheels), so the second one is taken.
  const int up = y <= SilhouetteSize / 2 ? 1 : -1;
  const int across = x <= SilhouetteSize / 2 ? 1 : -1;
  const int wanted = y > SilhouetteSize / 2 ? 1 : 2;
  int found = 0;
  int cx = x, cy = y;
  bool success = false;
  // Steps before testing, as the start texel is known to be empty, and ends at the image edge at
  // the latest.
  while (!success) {
    cy += up;
    if (!Inside(cx, cy)) break;
    if (Opaque(t, cx, cy) && ++found == wanted) success = true;
  }
  if (!success) {
    // The second search runs diagonally from the start again. The count carries over, so one texel
    // met on the vertical way leaves just one more to find.
    cx = x;
    cy = y;
    while (!success) {
      cx += across;
      cy += up;
      if (!Inside(cx, cy)) break;
      if (Opaque(t, cx, cy) && ++found == wanted) success = true;
    }
  }
  if (!success) return screen;
  // Reverses the mapping: with width 1080 and offset 50, texel (64, 70) becomes (540, 1012.5). The
  // depth is passed through.
  return gm::Vector3(static_cast<float>(cx) / SilhouetteSize * width,
                     static_cast<float>(offset + cy) / SilhouetteSize * width, screen.z);
}

bool Painter::WorkAt(const gm::Vector3& toolPosition, float dt) {
  RepairableObject* car = Manager::RepairableObject();
  gm::Engine* engine = gm::Engine::Current();
  if (!car || !engine || engine->screenWidth() <= 0) return false;
  // Scale, height and offset must be computed as in PickPoint, or the texels would stand for other
  // screen points than the ones drawn.
  const float a = SilhouetteSize / static_cast<float>(engine->screenWidth());
  const int height = gm::Mathf::RoundToInt(a * static_cast<float>(engine->screenHeight()));
  const int offset = gm::Mathf::RoundToInt(static_cast<float>(height - SilhouetteSize) * 0.5f);
  // The fader hangs in front of the cameras on the car's layer: a silhouette drawn through it would be
  // solid everywhere, so it waits until the fade is over.
  Manager* manager = Manager::Instance();
  Dimmer* dimmer = manager ? manager->dimmer.Get() : nullptr;
  if (dimmer && dimmer->IsActive() && dimmer->Alpha() > 0) {
    // Marking the image stale forces a redraw at the first touch after the fade; until then
    // picking uses the old one.
    _textureInitialized = false;
  } else if (Straightforward()) {
    if (!_textureInitialized || (Manager::CameraAnimating && gm::Time::frameCount() % 3 == 0)) {
      _textureInitialized = true;
      RenderSilhouette(height, offset);
    }
  } else {
    ViewNow(height, _seen);
    // A gliding camera changes the view in every frame: it is drawn every third frame then.
    const bool gliding = Manager::CameraAnimating && gm::Time::frameCount() % 3 != 0;
    // Gliding delays only the redraw for a changed view; an image marked stale is redrawn at once.
    if (!_textureInitialized || (!(_seen == _shown) && !gliding)) {
      _textureInitialized = true;
      // Swapping avoids copying the parts list. The old view left in _seen is overwritten by
      // ViewNow before it is compared again.
      std::swap(_shown, _seen);
      RenderSilhouette(height, offset);
    }
  }
  gm::Vector3 point = PickPoint(toolPosition);
  gm::Camera* camera = gameCamera.Get();
  if (!camera) return false;
  gm::RaycastHit hit;
  // A miss ends the frame early: the tool stays where it is, and neither the material nor the
  // car's state is updated.
  if (!gm::Physics::Raycast(camera->ScreenPointToRay(point), kRayLength, layers, hit)) return false;
  const int phase = Manager::Phase();
  if (_tool) {
    // The spray runs on any hit, while the polisher's effect waits for Work to report that
    // something changed.
    if (phase == 1) _tool->Play(true);
    // The polisher touches the surface; the airbrush hovers 0.6 off it along the normal.
    gm::Vector3 target = hit.point + hit.normal * (phase == 0 ? 0.0f : kSprayDistance);
    // The polisher follows more tightly: at 0.02 s it covers 60% of the way in a frame, the
    // airbrush 20%.
    _tool->SetPosition(
        gm::Vectors::Lerp(_tool->Position(), target, gm::Mathf::Clamp01(dt * (phase == 0 ? 30.0f : 10.0f))));
    _tool->SetRotation(gm::Rotation::Lerp(_tool->Rotation(), gm::Rotation::LookRotation(-hit.normal),
                                          dt * (phase == 0 ? 3.0f : 2.0f)));
  }
  Work(*car, hit, dt);
  return true;
}

bool Painter::Work(RepairableObject& car, const gm::RaycastHit& hit, float dt) {
  const int phase = Manager::Phase();
  const float radius = Radius();
  const gm::Color color = Color();
  // The offset below which a vertex may snap to its finished state, scaled to how dented the car
  // is: a distortion of 0.2 gives 0.03.
  const float polishLimit = car.distortion * 0.15f;
  // The plain form recounts every list when the car checks its state; otherwise each changed vertex
  // updates the counts as it goes.
  const bool counting = !car.straightforward();
  bool busy = false;
  for (size_t mi = 0; mi < car.meshes.size(); ++mi) {
    MeshContainer& m = car.meshes[mi];
    // One buffer serves all meshes, so it must be emptied before each selection.
    _selection.clear();
    car.SelectVertices(mi, hit.point, radius, _selection);
    if (_selection.empty()) continue;
    if (phase == 1) {
      // At 0.02 s a vertex moves 15% towards the paint per frame; from about 0.133 s it takes the
      // paint in one step.
      const float k = gm::Mathf::Clamp01(dt * 7.5f);
      const size_t count = _selection.size();
      for (size_t n = 0; n < count; ++n) {
        if (n + kPrefetch < count)
          __builtin_prefetch(&m.colors[static_cast<size_t>(_selection[n + kPrefetch])], 1);
        const int v = _selection[n];
        gm::Color& c = m.colors[static_cast<size_t>(v)];
        // Tested before the blend, so the frame is busy only while some vertex began it unpainted.
        // Repainting a finished area still changes its colour but gives no vibration.
        if (c.a <= MeshContainer::PaintedAlpha) busy = true;
        c = Toward(c, color, k);
        if (counting) m.RefreshColor(v);
      }
      // Reached only with vertices under the tool, and once per colour change. The search keeps
      // the list free of duplicates when the player returns to an earlier colour.
      if (_colorChanged) {
        _colorChanged = false;
        if (std::find(_usedColors.begin(), _usedColors.end(), color) == _usedColors.end())
          _usedColors.push_back(color);
      }
    } else {
      // Shape recovers faster than shading: at 0.02 s positions close 40% of their gap per frame,
      // normals and colours 10%.
      const float moveK = gm::Mathf::Clamp01(dt * 20);
      const float turnK = gm::Mathf::Clamp01(dt * 5);
      const size_t count = _selection.size();
      const int* selected = _selection.data();
      gm::Vector3* position = m.vertices.data();
      gm::Vector3* normal = m.normals.data();
      gm::Color* colour = m.colors.data();
      const gm::Vector3* authored = m.defaultVertices.data();
      const gm::Vector3* authoredNormal = m.defaultNormals.data();
      for (size_t k = 0; k < count; ++k) {
        // The selected vertices lie scattered in the arrays: ask for the ones a few steps ahead early.
        if (k + kPrefetch < count) {
          size_t ahead = static_cast<size_t>(selected[k + kPrefetch]);
          __builtin_prefetch(position + ahead, 1);
          __builtin_prefetch(authored + ahead);
          __builtin_prefetch(normal + ahead, 1);
          __builtin_prefetch(authoredNormal + ahead);
          __builtin_prefetch(colour + ahead, 1);
          if (counting) __builtin_prefetch(m.InfoOf(static_cast<int>(ahead)), 1);
        }
        const int v = selected[k];
        const size_t i = static_cast<size_t>(v);
        const gm::Vector3 p = Toward(position[i], authored[i], moveK);
        position[i] = p;
        // The vertex's offset, as MeshContainer::Offset measures it.
        const gm::Vector3 d = authored[i] - p;
        const float offset = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Near its authored place a vertex takes its final normal and colour in one step, and that
        // step makes the frame busy. With a limit of 0.03 and 0.02 s frames, an offset of 0.06
        // falls to 0.036 and blends, then to 0.0216 and snaps. Afterwards the normals match, so it
        // goes through the blend without counting as busy.
        if (offset < polishLimit && !Same(normal[i], authoredNormal[i])) {
          normal[i] = authoredNormal[i];
          colour[i] = color;
          busy = true;
        } else {
          normal[i] = Toward(normal[i], authoredNormal[i], turnK);
          colour[i] = Toward(colour[i], color, turnK);
        }
        // Comes last, once position, normal and colour hold this frame's values, and reuses the
        // offset measured above.
        if (counting) m.Refresh(v, offset);
      }
    }
    // Meshes with no vertex in reach were skipped above, so only edited ones are reported as
    // changed.
    m.MeshChanged();
  }
  if (_tool) {
    if (phase == 0) _tool->Play(busy);
  }
  if (busy) Manager::Vibrate();
  // While Manager::Fixing is set in phase 0 the material is left alone. Otherwise gloss and metal
  // drift slowly, by 1% of the gap in a 0.02 s frame.
  if (!(Manager::Fixing && phase == 0) && car.paintMaterial) {
    gm::Material& material = *car.paintMaterial;
    const float k = dt * 0.5f;
    material.SetFloat(ShaderProperties::Glossiness,
                      gm::Mathf::Lerp(material.GetFloat(ShaderProperties::Glossiness), Smoothness(), k));
    material.SetFloat(ShaderProperties::Metallic,
                      gm::Mathf::Lerp(material.GetFloat(ShaderProperties::Metallic), Metallic(), k));
  }
  // Runs after all meshes are edited, so the check sees the whole frame's work.
  car.CheckState();
  return busy;
}

}  // namespace Gearmend
