/*
 * Wears a car down when it is created, then scores its repair and simulates its dynamometer run.
 * OnCreate collects the paintable meshes, rusts and counts them, fits the wheels and only then
 * listens for stage and phase changes. In phases 0 and 1 vertex edits reach the counts through
 * VertexChanged, and CheckState turns the counts into precisions and moves the game on.
 * WheelReplaced and, in phase 3, UpdateDyno write their progress to the same PhasePrecision. The
 * current phase and stage live in Manager, not here.
 */
#include "game/core/RepairableObject.h"

#include <cmath>
#include <utility>

#include "game/core/Config.h"
#include "game/core/Control.h"
#include "game/core/Extensions.h"
#include "game/core/Layers.h"
#include "game/core/Manager.h"
#include "game/core/Painter.h"
#include "game/core/Parameter.h"
#include "game/core/PositionGroups.h"
#include "game/core/ShaderProperties.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vectors.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Resources.h"

namespace Gearmend {

namespace {

constexpr float kGoodLaunchLow = 6725, kGoodLaunchHigh = 7720;
// Revs above the first value are cut to the second. Free revving aims at 9000 and so can cross the
// limit, while a running test aims at 8500, which does not exceed it.
constexpr float kLimiterRPM = 8500, kLimiterCutRPM = 8000;
constexpr float kTestDuration = 5, kPowerFadeIn = 0.5f;
constexpr float kBrakeInset = 0.027f;

// The car's paint material reads as rough and almost not metallic while the car is worn.
void ResetPaint(gm::Material* material) {
  if (!material) return;
  material->SetFloat(ShaderProperties::Glossiness, 0);
  material->SetFloat(ShaderProperties::Metallic, 0.1f);
}

}  // namespace

RepairableObject::RepairableObject()
    : _leftRotation(gm::Rotation::Identity()), _rightRotation(gm::Rotation::Euler(0, 0, 180)) {
  inaccuracies.reserve(MaxInaccuracies);
}

RepairableObject::~RepairableObject() = default;

// ---- creation ----

void RepairableObject::OnCreate() {
  for (auto& ref : renderers) {
    gm::MeshRenderer* renderer = ref.Get();
    if (!renderer || !paintMaterial) continue;
    const auto& materials = renderer->materials();
    int subMesh = -1;
    // The first slot holding the very same material object decides the sub-mesh. A renderer
    // without it gets no mesh container, so it is neither rusted nor scored, but it still changes
    // layer with the car.
    for (size_t k = 0; k < materials.size(); ++k)
      if (materials[k] == paintMaterial) {
        subMesh = static_cast<int>(k);
        break;
      }
    if (subMesh < 0) continue;
    auto* filter = renderer->GetComponent<gm::MeshFilter>();
    if (!filter || !filter->mesh()) continue;
    meshes.emplace_back(*filter, subMesh, roofY, polishOnlyPaintableMesh);
  }
  for (MeshContainer& m : meshes) {
    if (polishOnlyPaintableMesh)
      PartialRusting(m);
    else
      FullRusting(m);
    // Rusting writes vertices and colours directly, so the counts are valid only after this
    // recount.
    m.Recount(PolishLimit());
  }
  SetWheels();
  ResetPaint(paintMaterial.get());
  for (auto& r : renderers)
    if (r) _rendererObjects.emplace_back(&r->sceneObject());
  _speedOff = gm::Random::Range(3.0f, 5.0f);
  // Subscribed last, because the handlers work on the meshes and wheels built above.
  Manager::OnStageChange.Add(this, &RepairableObject::StageChanged);
  Manager::OnPhaseChange.Add(this, &RepairableObject::PhaseChanged);
  _subscribed = true;
}

void RepairableObject::OnDestroy() {
  // The material is shared and can outlive this car, so it goes back to its worn values.
  ResetPaint(paintMaterial.get());
  if (_subscribed) {
    Manager::OnStageChange.Remove(this, &RepairableObject::StageChanged);
    Manager::OnPhaseChange.Remove(this, &RepairableObject::PhaseChanged);
    _subscribed = false;
  }
}

// Walks every vertex in index order, including those of sub-meshes that are never painted.
void RepairableObject::FullRusting(MeshContainer& m) {
  std::vector<int> walk(m.vertices.size());
  for (size_t i = 0; i < walk.size(); ++i) walk[i] = static_cast<int>(i);
  Rust(m, walk);
}

// Only the paintable sub-mesh rusts. Each of its vertices is walked once, in the order the triangles first
// use it: walking the triangle list itself would dent a shared vertex once per triangle.
void RepairableObject::PartialRusting(MeshContainer& m) {
  Rust(m, m.SubMeshVertices());
}

void RepairableObject::Rust(MeshContainer& m, const std::vector<int>& walk) {
  Gearmend::Config* config = Manager::Config();
  if (config && !config->rustColors.empty()) {
    const auto& tints = config->rustColors;
    // The tint replaces the alpha too, and alpha is what the paint criterion reads: a tint with an
    // alpha above PaintedAlpha would make a vertex count as painted from the start.
    for (int v : walk)
      m.colors[static_cast<size_t>(v)] =
          tints[static_cast<size_t>(gm::Random::Range(0, static_cast<int>(tints.size())))];
  }
  // Vertices that share a position are moved by the same dent, so the surface does not tear.
  PositionGroups groups = PositionGroups::Build(m.vertices, walk);
  for (size_t g = 0; g < groups.keys.size(); ++g) {
    float dx = RandomDistortion(), dy = RandomDistortion(), dz = RandomDistortion();
    // Members land on the key's position plus the dent, not on their own position plus the dent.
    // With a key at x = 1.000, a member at 1.004 and a dent of 0.010, both end at 1.010.
    gm::Vector3 moved = groups.keys[g] + gm::Vector3(dx, dy, dz);
    for (int v : groups.members[g]) {
      m.vertices[static_cast<size_t>(v)] = moved;
      // The factor is drawn per vertex and lies within plus or minus distortion, so at 0.02 a
      // normal keeps at most 2% of its length and may be reversed. Copies of one point share the
      // dent but not this factor.
      m.normals[static_cast<size_t>(v)] *= RandomDistortion();
    }
  }
  m.MeshChanged();
}

// Takes the root's last four children as markers, or all of them if there are fewer. They are
// gathered before anything is parented to the root, since the new wheels and brakes become
// children of it as well; for the same reason this runs once per car.
void RepairableObject::SetWheels() {
  gm::SceneObject& root = sceneObject();
  int count = root.ChildCount();
  std::vector<gm::SceneObject*> markers;
  for (int i = count >= 4 ? count - 4 : 0; i < count; ++i) markers.push_back(root.Child(i));
  for (gm::SceneObject* marker : markers) SetWheel(*marker);
  if (!wheelChangeAvailable) return;
  for (size_t i = 0; i < wheels.size(); ++i) {
    if (gm::SceneObject* brake = _brakes[i].Get()) brake->transform().SetParent(&root.transform(), true);
    if (gm::Transform* wheel = wheels[i].transform.Get()) wheel->SetParent(&root.transform(), true);
  }
}

void RepairableObject::SetWheel(gm::SceneObject& marker) {
  gm::Transform& t = marker.transform();
  gm::Vector3 p = t.position();
  // The number follows from the side and the end of the car: a marker at x = -0.8, z = 1.4 is
  // wheel 0, and one at x = 0.8, z = -1.3 is wheel 2. Each marker needs its own quadrant, or the
  // later one takes the slot of the earlier.
  size_t number = p.x < 0 ? (p.z > 0 ? 0 : 1) : (p.z < 0 ? 2 : 3);
  wheelPositions[number] = p;
  gm::Quaternion side = p.x < 0 ? _leftRotation : _rightRotation;
  // The centre's height above the ground is the wheel's radius, so twice that height is its
  // diameter: 0.33 at scale 1 gives 0.66.
  float g = 2 * t.localPosition().y * t.localScale().y;
  // Without wheel changes the marker itself serves as the wheel, and no brake is made.
  if (!wheelChangeAvailable) {
    wheels[number] = Wheel::FromMarker(marker, g);
    return;
  }
  Wheel wheel(0);
  wheel.scale = g;
  if (gm::Transform* w = wheel.transform.Get()) {
    w->SetPosition(p);
    w->SetRotation(side);
    w->SetLocalScale(gm::Vector3(g, g, g));
    // With the drill unlocked the wheels are due for a change, so they look worn.
    if (Manager::IsToolAvailable(2)) {
      auto tire = gm::Resources::Load<gm::Material>(TireMaterialPath);
      auto rim = gm::Resources::Load<gm::Material>(RimMaterialPath);
      gm::SceneObject& object = w->sceneObject();
      for (int i = 0; i < object.ChildCount(); ++i) {
        auto* renderer = object.Child(i)->GetComponent<gm::MeshRenderer>();
        const auto& material = i == 0 ? tire : rim;
        if (renderer && material) renderer->SetMaterial(material);
      }
    }
  }
  wheels[number] = std::move(wheel);
  gm::SceneObject* brake = gm::Resources::Instantiate(BrakePath);
  _brakes[number] = brake;
  if (brake) {
    // Shifts the brake towards the car's middle on either side: x = 0.8 becomes 0.773 and x = -0.8
    // becomes -0.773.
    brake->transform().SetPosition(gm::Vector3(p.x - gm::Mathf::Sign(p.x) * kBrakeInset, p.y, p.z));
    brake->transform().SetRotation(side);
    brake->transform().SetLocalScale(gm::Vector3(g, g, g));
  }
}

// ---- values ----

bool RepairableObject::ValidateValue(int phase, float value) const {
  // Both tests are strict, so a value exactly on the limit fails. With the default distortion of
  // 0.02 a vertex counts as polished below 0.02 * 0.15 = 0.003 from its authored position.
  return phase == 0 ? value < PolishLimit() : value > MeshContainer::PaintedAlpha;
}

bool RepairableObject::ValidateStageValue(int phase, float value) {
  // Stages look at alpha even in phase 0, where the phase itself looks at distance, so one vertex
  // can satisfy the stage and not yet the phase.
  return phase == 0 ? value > MeshContainer::PolishedAlpha : value > MeshContainer::PaintedAlpha;
}

float RepairableObject::RandomDistortion() const {
  return gm::Random::Range(-distortion, distortion);
}

bool RepairableObject::IsStageDone(int phase, int stage) const {
  if (phase < 0 || phase > 1 || stage < 0 || stage > 4) return false;
  return _stages[static_cast<size_t>(phase)][static_cast<size_t>(stage)];
}

int RepairableObject::ReplacedWheels() const {
  int n = 0;
  for (const Wheel& w : wheels) n += w.replaced ? 1 : 0;
  return n;
}

// ---- precision ----

void RepairableObject::SetStraightforward(bool on) {
  // VertexChanged does nothing in the plain form, so the stored counts may be stale by the time it
  // is switched off.
  if (_straightforward && !on) RecountMeshes();
  _straightforward = on;
}

void RepairableObject::SelectVertices(size_t m, const gm::Vector3& center, float radius,
                                      std::vector<int>& out) const {
  if (_straightforward)
    meshes[m].SelectByScan(center, radius, out);
  else
    meshes[m].Select(center, radius, out);
}

void RepairableObject::VertexChanged(size_t m, int v) {
  if (!_straightforward) meshes[m].Refresh(v);
}

void RepairableObject::RecountMeshes() {
  for (MeshContainer& m : meshes) m.Recount(PolishLimit());
}

RepairableObject::Counts RepairableObject::CountIncremental(int phase, int stage) {
  Counts c;
  for (MeshContainer& m : meshes) {
    // The polish limit follows distortion; a changed distortion needs a fresh count.
    if (m.PolishLimit() != PolishLimit()) m.Recount(PolishLimit());
    c.phaseEntries += m.PhaseEntries(phase);
    c.phaseGood += m.PhaseGood(phase);
    c.stageEntries += m.StageEntries(phase, stage);
    c.stageGood += m.StageGood(phase, stage);
  }
  return c;
}

RepairableObject::Counts RepairableObject::CountByScan(int phase, int stage) const {
  Counts c;
  for (const MeshContainer& m : meshes) {
    const auto& lists = m.states[static_cast<size_t>(phase)].indexes;
    for (size_t j = 0; j < lists.size(); ++j)
      for (int v : lists[j]) {
        float alpha = m.colors[static_cast<size_t>(v)].a;
        float value = phase == 0 ? m.Offset(v) : alpha;
        // List 2 counts towards its own stage but not towards the phase. With lists of 10, 10, 5,
        // 10 and 10 vertices the phase has 40 entries, not 45.
        if (j != 2) {
          ++c.phaseEntries;
          if (ValidateValue(phase, value)) ++c.phaseGood;
        }
        if (static_cast<int>(j) == stage) {
          ++c.stageEntries;
          if (ValidateStageValue(phase, alpha)) ++c.stageGood;
        }
      }
  }
  return c;
}

void RepairableObject::UpdatePrecision() {
  int phase = Manager::Phase();
  // In other phases the precisions stay as they are, because the wheels and the dynamometer write
  // PhasePrecision themselves.
  if (phase < 0 || phase > 1) return;
  Counts c =
      _straightforward ? CountByScan(phase, Manager::Stage()) : CountIncremental(phase, Manager::Stage());
  // No entries means a precision of 1, which avoids dividing by zero and lets a stage without
  // vertices reach its threshold.
  PhasePrecision =
      c.phaseEntries ? static_cast<float>(c.phaseGood) / static_cast<float>(c.phaseEntries) : 1.0f;
  StagePrecision =
      c.stageEntries ? static_cast<float>(c.stageGood) / static_cast<float>(c.stageEntries) : 1.0f;
}

void RepairableObject::StageChanged(int) {
  UpdatePrecision();
}

float RepairableObject::StageThreshold() const {
  int phase = Manager::Phase();
  // The base grows by 0.0375 per stage and the upgrade factor raises it further. At stage 2 with
  // no override the floor is 0.75 + 0.075 = 0.825, and a factor of 1.2 lifts it to 0.825 * 1.066,
  // about 0.879.
  float threshold = (overridedMinStagePrecision > 0 ? overridedMinStagePrecision : 0.75f) +
                    static_cast<float>(Manager::Stage()) * 0.0375f;
  float factor = phase == 0 ? Manager::Polishing().Factor() : Manager::Painting().Factor();
  // A base above 0.95 still ends at 0.95: the ceiling wins over the floor.
  return gm::Mathf::Clamp(threshold * ((factor - 1) * 0.33f + 1), threshold, 0.95f);
}

void RepairableObject::CheckState() {
  int phase = Manager::Phase();
  if (phase < 0 || phase > 1) return;
  UpdatePrecision();
  if (Manager::Fixing) return;
  int stage = Manager::Stage();
  auto& done = _stages[static_cast<size_t>(phase)];
  // Indexing the marks requires a stage from 0 to 4 in these phases. A stage must also have lasted
  // more than 4 time units, however well it is covered.
  if (Manager::StageTime() > 4 && !done[static_cast<size_t>(stage)] && StagePrecision >= StageThreshold()) {
    done[static_cast<size_t>(stage)] = true;
    Manager::SetStage(stage + 1);
    // The phase completes when all five marks are set. Only in phase 1, and only without roof
    // painting, is stage 2 excused; in phase 0 it is still required.
    bool all = true;
    for (int i = 0; i < 5; ++i) {
      if (phase == 1 && i == 2 && !roofPaintingAvailable) continue;
      all = all && done[static_cast<size_t>(i)];
    }
    if (all) Manager::PhaseComplete();
  }
  // Phase and stage are read again because the calls above may have changed both.
  if (Manager::Phase() == 1 && Manager::Stage() == 2 && !roofPaintingAvailable)
    Manager::SetStage(Manager::Stage() + 1);
}

float RepairableObject::Precision() const {
  long long good = 0, total = 0;
  const bool scan = _straightforward;
  for (const MeshContainer& m : meshes) {
    total += m.VertexCount();
    // This method is const and cannot recount, so a mesh whose counts were made for another polish
    // limit is scanned instead. Both ways count every vertex once for polish and each entry
    // outside list 2 once more for paint.
    if (!scan && m.PolishLimit() == PolishLimit()) {
      good += m.PolishedCount() + m.PhaseGood(1);
      total += m.PhaseEntries(1);
      continue;
    }
    for (int v = 0; v < m.VertexCount(); ++v)
      if (ValidateValue(0, m.Offset(v))) ++good;
    const auto& lists = m.states[1].indexes;
    for (size_t j = 0; j < lists.size(); ++j) {
      if (j == 2) continue;
      total += static_cast<long long>(lists[j].size());
      for (int v : lists[j])
        if (ValidateValue(1, m.colors[static_cast<size_t>(v)].a)) ++good;
    }
  }
  // The surface gives up a tenth of the score for each available later phase. With both available,
  // a surface of 0.9, two replaced wheels and 80 measured of 100 power give 0.9 * 0.8 + 0.05 +
  // 0.512 * 0.1 = 0.8212.
  float f = 1, g = 0, h = 0;
  if (Manager::IsPhaseAvailable(2)) {
    f = 0.9f;
    g = static_cast<float>(ReplacedWheels()) / 4.0f * 0.1f;
  }
  if (Manager::IsPhaseAvailable(3)) {
    f -= 0.1f;
    if (power != 0) {
      float ratio = static_cast<float>(MeasuredPower) / static_cast<float>(power);
      h = ratio * ratio * ratio * 0.1f;
    }
  }
  // A car without a paintable surface has nothing left undone on it.
  float surface = total ? static_cast<float>(good) / static_cast<float>(total) : 1.0f;
  return gm::Mathf::Clamp01(h + g + surface * f);
}

void RepairableObject::UpdateInaccuracies() {
  inaccuracies.clear();
  for (size_t mi = 0; mi < meshes.size(); ++mi) {
    MeshContainer& m = meshes[mi];
    bool changed = false;
    const auto& lists = m.states[1].indexes;
    // The limit of spots is shared by all meshes, so earlier meshes and lists are served first.
    // List 2 is left out, as it is in the score.
    for (size_t j = 0; j < lists.size() && inaccuracies.size() < MaxInaccuracies; ++j) {
      if (j == 2) continue;
      for (int v : lists[j]) {
        if (inaccuracies.size() >= MaxInaccuracies) break;
        size_t i = static_cast<size_t>(v);
        bool polished = ValidateValue(0, m.Offset(v));
        bool painted = ValidateValue(1, m.colors[i].a);
        if (polished && painted) continue;
        const gm::Vector3& w = m.worldVertices[i];
        bool near = false;
        for (const gm::Vector3& spot : inaccuracies)
          near = near || Extensions::Vector3Equal(w, spot, InaccuracySpacing);
        if (near) continue;
        inaccuracies.push_back(w);
        // Made plainly visible: pushed out from the surface with its shading reversed, or whitened.
        if (!polished) {
          gm::Vector3 away = gm::Vectors::Normalize(m.vertices[i] - m.defaultVertices[i]);
          // Measured from the authored position, so another call does not push the vertex further.
          // At a distortion of 0.02 it ends 0.04 away, far beyond the polish limit of 0.003, and
          // still counts as unpolished.
          m.vertices[i] = m.defaultVertices[i] + away * (2 * distortion);
          m.normals[i] = -m.defaultNormals[i];
        }
        if (!painted) m.colors[i] = Painter::BaseColor;
        changed = true;
        // Reported after the writes, so that the counts see the new position and colour.
        VertexChanged(mi, v);
      }
    }
    if (changed) m.MeshChanged();
  }
}

// ---- wheels ----

void RepairableObject::ReplaceWheel(int wheel, int id) {
  if (wheel < 0 || wheel >= 4) return;
  size_t w = static_cast<size_t>(wheel);
  wheels[w].Replace(id);
  // The transform is fetched after Replace and posed from the stored centre and side, so the
  // result does not depend on the pose Replace leaves behind.
  if (gm::Transform* t = wheels[w].transform.Get()) {
    gm::Vector3 p = wheelPositions[w];
    t->SetPosition(p);
    t->SetRotation(p.x < 0 ? _leftRotation : _rightRotation);
    float g = 2 * p.y;
    t->SetLocalScale(gm::Vector3(g, g, g));
  }
}

// Call once per replacement: the marks keep a repeated wheel from being counted twice, but the
// stage advances on every call that does not finish the set.
void RepairableObject::WheelReplaced(int wheel) {
  if (wheel < 0 || wheel >= 4) return;
  wheels[static_cast<size_t>(wheel)].replaced = true;
  int replaced = ReplacedWheels();
  // Written before the move on, so that the next phase starts its own progress from 0.
  PhasePrecision = static_cast<float>(replaced) / 4.0f;
  if (replaced == 4) {
    Manager::SetPhase(Manager::Phase() + 1);
    return;
  }
  Manager::SetStage(Manager::Stage() + 1);
  // Stage 2 is passed over here as well, so from stage 0 the four wheels use stages 0, 1, 3 and 4.
  if (Manager::Stage() == 2) Manager::SetStage(Manager::Stage() + 1);
}

void RepairableObject::PhaseChanged(int phase) {
  // Phase 4 keeps the last precisions and leaves the wheels alone.
  if (phase == 4) return;
  if (wheelChangeAvailable)
    for (Wheel& w : wheels) w.SetPhase(phase);
  // UpdatePrecision writes only in phases 0 and 1, so this reset is what makes the other phases
  // start from 0.
  PhasePrecision = 0;
  StagePrecision = 0;
  UpdatePrecision();
}

// ---- dynamometer ----

void RepairableObject::SetDynamometerMode(bool active) {
  int layer = active ? Layers::Shadow() : Layers::Default();
  if (layer < 0) return;
  for (auto& o : _rendererObjects)
    if (o) o->SetLayer(layer);
}

// Uses the revs at the moment of the call to judge the launch, then resets the run's state. The
// last MeasuredPower stays until the new run ends, and the callback runs from UpdateDyno at that
// point.
void RepairableObject::StartDynoTest(std::function<void()> onComplete) {
  float now = gm::Time::time();
  _onDynoTestComplete = std::move(onComplete);
  PowerRatio = 0;
  _effectiveRPM = 0;
  bool good = RPM >= kGoodLaunchLow && RPM <= kGoodLaunchHigh;
  // A good launch drops to 3000 in 0.1 s, any other to 1000 in 0.5 s: launching at 7000 keeps
  // 3000, launching at 8000 keeps only 1000.
  _falloffEndRPM = good ? 3000.0f : 1000.0f;
  _falloffTime = good ? 0.1f : 0.5f;
  _falloffStartRPM = RPM;
  _falloffTick = now + _falloffTime;
  _dynoStartTime = now;
  Gearmend::Config* config = Manager::Config();
  int curves = config ? static_cast<int>(config->powerCurves.size()) : 0;
  // The index is drawn anew for each run, so two equal launches can follow different curves.
  _powerCurveId = curves > 0 ? gm::Random::Range(0, curves) : 0;
  _dynoStarted = true;
  _falloffPending = true;
  // A second run after a finished one runs and reports like the first.
  _dynoFinished = false;
}

void RepairableObject::OnUpdate() {
  if (Manager::Phase() == 3) UpdateDyno();
}

void RepairableObject::RotateDrivenWheels(float angle) {
  // Rows follow the drivetrain's value and columns the wheel number: the first row drives the
  // front wheels 0 and 3, the second the rear wheels 1 and 2, the third all four.
  static constexpr std::array<std::array<bool, 4>, 3> driven{
      {{true, false, false, true}, {false, true, true, false}, {true, true, true, true}}};
  int d = static_cast<int>(drivetrain);
  if (d < 0 || d > 2) return;
  for (size_t i = 0; i < 4; ++i) {
    if (!driven[static_cast<size_t>(d)][i]) continue;
    if (gm::Transform* t = wheels[i].transform.Get())
      t->Rotate(gm::Vector3(i < 2 ? angle : -angle, 0, 0), gm::Space::Self);
  }
}

void RepairableObject::TiltBody(const gm::Vector3& target, float factor) {
  gm::Transform* b = body.Get();
  if (!b) return;
  // Covers only a fraction of the remaining turn per call, so it has to be called every frame to
  // reach the target.
  b->SetLocalRotation(gm::Rotation::Lerp(b->localRotation(), gm::Rotation::Euler(target), factor));
}

void RepairableObject::UpdateDyno() {
  const float now = gm::Time::time();
  const float dt = gm::Time::deltaTime();
  if (_dynoStarted && !_dynoFinished) {
    PhasePrecision = gm::Mathf::Clamp01((now - _dynoStartTime) / kTestDuration);
    if (PhasePrecision >= 1) {
      // Takes the PowerRatio left by the previous frame, since this frame's value is computed
      // further down. What counts is the power at the end of the run, not its peak: a ratio of
      // 0.87 with a power of 200 measures 174.
      MeasuredPower = gm::Mathf::RoundToInt(PowerRatio * static_cast<float>(power));
      _dynoStarted = false;
      _dynoFinished = true;
      // The flags are settled and the callback is taken out of the member before it is called, so
      // a callback that starts another test does not have its new state overwritten.
      auto done = std::move(_onDynoTestComplete);
      _onDynoTestComplete = nullptr;
      if (done) done();
    }
  }
  if (_dynoStarted || _dynoFinished) {
    // Wheel speed trails a fifth of the effective revs, so 8500 leads towards 1700. It follows
    // more slowly during the fall-off, and the wheels stand still until a first test starts.
    WheelSpeed = gm::Mathf::Lerp(WheelSpeed, _effectiveRPM * 0.2f, dt * (now < _falloffTick ? 2.5f : 10.0f));
    RotateDrivenWheels(WheelSpeed * dt);
  }
  gm::Vector3 euler = body ? body->localEulerAngles() : gm::Vector3(0, 0, 0);
  if (now < _falloffTick) {
    // The clutch drop: the revs fall straight to what the launch keeps.
    float t = _falloffTime > 0 ? 1 - (_falloffTick - now) / _falloffTime : 1;
    RPM = gm::Mathf::Lerp(_falloffStartRPM, _falloffEndRPM, t);
    // The wheels already follow the final revs while RPM is still falling: halfway from 7000 to
    // 3000, RPM reads 5000 but the wheels aim at the speed for 3000.
    _effectiveRPM = _falloffEndRPM;
    TiltBody(gm::Vector3(0, euler.y, 0), dt * 10);
    return;
  }
  // The fall-off's last frame comes before its end; the first frame after it lands on the kept revs, so a
  // launch always keeps exactly what it earned.
  if (_falloffPending) {
    _falloffPending = false;
    RPM = _falloffEndRPM;
  }
  const bool before = !_dynoStarted && !_dynoFinished;
  const bool during = _dynoStarted && !_dynoFinished;
  const bool touching = Control::Input;
  // Input no longer raises the revs once the test has finished; they sink towards 1000.
  float target = touching && !_dynoFinished ? (during ? 8500.0f : 9000.0f) : 1000.0f;
  // Before the test the revs follow quickly, at the rate drawn for this car. From then on they
  // move far more slowly, and slower still once input has been absent for 0.4 s.
  float speed = before ? _speedOff : (Control::TimeSinceLastInput() < 0.4f ? 0.5f : 0.3f);
  RPM = gm::Mathf::Lerp(RPM, target, dt * speed);
  if (during) {
    _effectiveRPM = RPM;
    Gearmend::Config* config = Manager::Config();
    float ratio = 0;
    if (config && _powerCurveId >= 0 && _powerCurveId < static_cast<int>(config->powerCurves.size()))
      ratio = config->powerCurves[static_cast<size_t>(_powerCurveId)].Evaluate(_effectiveRPM);
    // Power fades in over the first 0.5 s. A good launch arrives here after about 0.1 s with a
    // fifth of it, while the other launch spends the whole fade in its fall-off.
    PowerRatio = ratio * gm::Mathf::Clamp01((now - _dynoStartTime) / kPowerFadeIn);
  } else if (_dynoFinished) {
    _effectiveRPM = RPM;
  }
  bool limited = false;
  if (RPM > kLimiterRPM) {
    RPM = kLimiterCutRPM;
    limited = true;
  }
  if (before) {
    // The cut lasts a single frame, so each one jerks the body briefly against the lean that held
    // input gives it.
    float z = limited ? -1.0f : (touching ? 1.0f : 0.0f);
    TiltBody(gm::Vector3(euler.x, euler.y, z), dt * 12);
  } else if (during) {
    // The pitch grows with wheel speed and reaches its full 2 degrees at 1700, the speed that
    // belongs to 8500 revs.
    float x = touching ? -2 * gm::Mathf::Clamp01(WheelSpeed / 1700) : 0.0f;
    TiltBody(gm::Vector3(x, euler.y, 0), dt * 4);
  } else {
    TiltBody(gm::Vector3(0, euler.y, 0), dt * 4);
  }
}

}  // namespace Gearmend
