#include "app/gearmend/AutoplayBot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "platform/android/natives/PrivacyPopupDialog.h"
#include "platform/core/Engine.h"
#include "platform/core/Memory.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEvents.h"

#ifdef GM_WITH_GAME
#include "game/core/ColorContainer.h"
#include "game/core/Config.h"
#include "game/core/Control.h"
#include "game/core/Manager.h"
#include "game/core/MeshContainer.h"
#include "game/core/ObjectData.h"
#include "game/core/Painter.h"
#include "game/core/RepairableObject.h"
#include "game/core/Reward.h"
#include "game/core/Services.h"
#include "game/core/TouchSurface.h"
#include "game/daily/DailyQuests.h"
#include "game/screens/UserInterface.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/RectTransform.h"
#endif

namespace gearmend_app {

namespace {

std::string Format(const char* fmt, double a = 0, double b = 0, double c = 0, double d = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

}  // namespace

#ifdef GM_WITH_GAME

namespace {

using Gearmend::Manager;

// How the bot moves its hand: rows of the sweep this far apart on the body, the tool gliding this fast.
// The polisher takes the rust off in a few frames, so it may glide faster than the spray gun, whose paint
// covers gradually; a stage lasts its few seconds anyway, and the time a faster sweep leaves goes to the
// spots it missed.
constexpr float kRowSpacing = 0.45f;                      // metres
constexpr float kPolishSpeed = 8.0f, kPaintSpeed = 5.0f;  // metres per second
// A spot still looks unfinished while its colour is this far from what the tool leaves: paint covers
// gradually, while the polisher leaves its grey exactly once the rust is gone (short of that the rust only
// fades towards it).
constexpr float kUnpainted = 0.1f, kUnpolished = 0.02f;
// The wheel change as a player does it: hold while the drill unscrews (the game lets the press go when the
// wheel is loose), press again and hold while the new wheel rolls in and is screwed on, then a short pause.
constexpr double kUnscrewHold = 4, kScrewHold = 6.5, kWheelPause = 0.5;
// The dynamometer: the countdown before the run, the revs the finger keeps for the launch, and the pause
// between the end of the run and leaving the rig. Before the run the finger is down below the launch revs
// and off above them: at 60 frames a second the revs rise at most some 130 and fall at most some 530 a
// frame there, so they stay inside the good launch window (6725 to 7720) whenever the countdown ends. A
// band in between would let them fall twice in a row, below it.
constexpr double kCountdown = 1.6, kDynoLeave = 0.75;
constexpr float kLaunchRevs = 7400;
// How long the bot waits for the picture and the price, and between the sale and the next car.
constexpr double kFinishTimeout = 30, kAfterSale = 0.5, kAfterLevel = 1.0, kEndTimeout = 60;
// Going over a finished stage: at most this many passes over what still looks unfinished, the tool
// staying this long on each spot (paint takes longer to cover than polish), the eye looking this many grid
// steps around a spot for the closest touch (rays as far as the car can be, on the car's layer).
constexpr int kGoOverPasses = 3;
constexpr float kPaintDwell = 0.05f, kPolishDwell = 0.02f;
// Going over, a cell of the sweep is stopped at only when it shows at least this many unworked triangles.
constexpr int kWorthAStop = 3;
constexpr int kTouchSearch = 2;
// A side looks finished while fewer than one triangle of the body in this many there looks unworked; going
// over, the tool moves between spots this many times faster than it works.
constexpr size_t kCleanShare = 400;
// Looking a phase over, the sides that show the most unworked spots are gone back to until what the others
// still show is under one triangle of the body in this many: the three stars leave room for about one in
// fifty over both phases, and some spots (deep wheel wells) stay out of every view's reach.
constexpr size_t kLeftShare = 60;
constexpr float kBetweenSpots = 3;
constexpr float kRayReach = 100;
constexpr uint32_t kCarLayers = 1;
// A person's taps come at least this far apart.
constexpr double kBetweenPresses = 0.25;

// A point of the sweep: where the tool should be (screen pixels) and how many pixels a metre of the body
// spans there.
struct Target {
  gm::Vector2 tool;
  float pixelsPerMetre;
  float dwell = 0;  // seconds the tool stays once there
};

// Which part of the car a stage's viewpoint shows: its corner in the car's frame, or the roof from above.
bool InStage(int stage, const gm::Vector3& w, float roofY) {
  switch (stage) {
    case 0:
      return w.x <= 0 && w.z >= 0;
    case 1:
      return w.x <= 0 && w.z < 0;
    case 2:
      return w.y > roofY;
    case 3:
      return w.x > 0 && w.z < 0;
    default:
      return w.x > 0 && w.z >= 0;
  }
}

float ColorDistance(const gm::Color& a, const gm::Color& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

}  // namespace

struct AutoplayBot::Impl {
  enum class Step { Start, Settle, Sweep };

  int cars;
  std::mt19937_64 rng;
  // The shops' choices draw from their own sequence, so they do not shift how the cars are worked.
  std::mt19937_64 shopRng;
  Status status = Status::Running;
  Step step = Step::Start;
  std::string message, summary;
  double startedAt = 0;

  // The finger.
  bool holding = false;
  gm::Vector2 finger{0, 0};
  gm::Vector2 tool{0, 0};

  // The stage being worked and the sweep planned for it.
  int phase = -1, stage = -1;
  double stageSince = 0;
  std::vector<Target> path;
  size_t next = 0;
  int passes = 0;
  // Going over finished stages: the sides still to go back to, and the unfinished triangles seen by the
  // last look.
  std::vector<int> toGoOver;
  int unfinished = 0, unfinishedBefore = -1;
  double dwellUntil = -1;

  std::optional<int> completed;
  uint64_t subscription = 0, completeSubscription = 0, levelSubscription = 0, dynoLoadSubscription = 0,
           dynoUnloadSubscription = 0;

  // Wheels: when the current wheel's press cycle began.
  double wheelSince = 0;
  // The dynamometer: loaded, the first touch (the countdown), the run started and ended.
  bool dynoLoaded = false, dynoUnloaded = false, dynoRunning = false, dynoLeft = false;
  double dynoSince = -1, dynoDoneAt = -1;
  // The best power seen in the run and the revs it came at.
  float bestPower = 0, bestRpm = 0;
  // The finished car: the picture and the price are in; the sale; a level reached.
  bool gameComplete = false, levelUp = false;
  double finishSince = -1, soldAt = -1;
  int sold = 0;
  // The screen: a tap in progress, the last press, the phase's done button wanted, the offers' page,
  // videos tried for this car, the end of the level panel.
  bool tapping = false, wantDone = false, goingOver = false;
  // The look: the colour wanted (and its tab), the rims to browse past.
  bool colorPicked = false, colorTabPressed = false, triedFixVideo = false, fixingSeen = false;
  int questsOpened = 0;  // times the quests window was opened for this car
  int colorTarget = -1, rimSteps = -1;
  gm::Vector2 tapAt{0, 0};
  double now_ = 0, lastPress = -1, levelWait = -1, completeAt = -1;
  int offerPage = 0;
  uint64_t soldSubscription = 0;
  // The shops: a car loaded (the car shop's purchase went through), the upgrade decided for this car, a
  // drag of the car list in progress (from, to, frames left), videos asked for a car.
  bool carLoaded = false, upgradeDecided = false, dragging = false, memoryLogged = false;
  double carSince = 0, shopSince = -1;
  gm::Vector2 dragAt{0, 0}, dragTo{0, 0};
  int dragFrames = 0, carVideos = 0;
  uint64_t loadSubscription = 0;

  Impl(int n, uint64_t seed) : cars(n), rng(seed), shopRng(seed ^ 0x5EED5A1E5ull) {
    subscription = Manager::OnPhaseComplete.Subscribe([this](int p) { completed = p; });
    completeSubscription = Manager::OnGameComplete.Subscribe([this](float, int) {
      gameComplete = true;
      completeAt = Now();
    });
    soldSubscription = Manager::OnObjectSold.Subscribe([this] {
      Gearmend::ObjectData* data = Manager::ObjectData();
      std::string name = data ? data->name : std::string("?");
      summary += "car " + std::to_string(Manager::ObjectId().Value()) + " (" + name + ") sold for " +
                 std::to_string(Manager::Reward().Coins()) + " coins\n";
      gameComplete = false;
      ++sold;
      soldAt = Now();
    });
    levelSubscription = Manager::OnLevelUp.Subscribe([this] { levelUp = true; });
    loadSubscription = Manager::OnObjectLoad.Subscribe([this] { carLoaded = true; });
    dynoLoadSubscription = Manager::OnDynamometerLoad.Subscribe([this] { dynoLoaded = true; });
    dynoUnloadSubscription = Manager::OnDynamometerUnload.Subscribe([this] { dynoUnloaded = true; });
    startedAt = gm::Time::Current().time;
  }
  ~Impl() {
    Manager::OnPhaseComplete.Unsubscribe(subscription);
    Manager::OnGameComplete.Unsubscribe(completeSubscription);
    Manager::OnObjectSold.Unsubscribe(soldSubscription);
    Manager::OnLevelUp.Unsubscribe(levelSubscription);
    Manager::OnObjectLoad.Unsubscribe(loadSubscription);
    Manager::OnDynamometerLoad.Unsubscribe(dynoLoadSubscription);
    Manager::OnDynamometerUnload.Unsubscribe(dynoUnloadSubscription);
  }

  bool acknowledgeDown = false;
  gm::Vector2 acknowledgeAt{0, 0};
  static double Now() { return gm::Time::Current().time; }
  static int64_t Frame() { return gm::Time::frameCount(); }

  Status Fail(const std::string& why) {
    Release();
    message = "autoplay: " + why;
    status = Status::Failed;
    return status;
  }
  Status Finish(const std::string& what) {
    Release();
    message = "autoplay: " + what;
    status = Status::Finished;
    return status;
  }

  void Release() {
    if (!holding) return;
    gm::Input::Get().PointerUp(finger);
    holding = false;
  }

  // The privacy dialog comes first: the finger lifts, presses acknowledge and lets go, a frame each, as a
  // person would. True while the dialog is up.
  bool AnswerPrivacyDialog() {
    gm::Vector2 at;
    if (!gm::UiEvents::CenterOf(gm::android::PrivacyPopupDialog::AcknowledgeButtonName, at)) {
      // The settings may answer the dialog between the press and the release: the finger still lifts,
      // else the pointer stays down and no later press reaches the game.
      if (!acknowledgeDown) return false;
      gm::Input::Get().PointerUp(acknowledgeAt);
      acknowledgeDown = false;
      return true;
    }
    if (holding) {
      Release();
    } else if (!acknowledgeDown) {
      gm::Input::Get().PointerDown(at);
      acknowledgeDown = true;
      acknowledgeAt = at;
    } else {
      gm::Input::Get().PointerUp(at);
      acknowledgeDown = false;
    }
    return true;
  }

  // The finger that puts the tool at a screen point: the tool leads the finger by 1.25 times its distance
  // from the screen centre and an eighth of the screen height upwards.
  static gm::Vector2 FingerFor(const gm::Vector2& toolPoint) {
    gm::Engine* e = gm::Engine::Current();
    float w = static_cast<float>(e->screenWidth()), h = static_cast<float>(e->screenHeight());
    gm::Vector3 c = Gearmend::Control::ScreenCenter();
    gm::Vector2 p(c.x + (toolPoint.x - c.x) / 1.25f, c.y + (toolPoint.y - c.y - h * 0.125f) / 1.25f);
    return {std::clamp(p.x, 0.5f, w - 0.5f), std::clamp(p.y, 0.5f, h - 0.5f)};
  }

  // Where the tool is for a finger at a screen point (the inverse of FingerFor).
  static gm::Vector2 ToolFor(const gm::Vector2& at) {
    gm::Vector3 c = Gearmend::Control::ScreenCenter();
    float h = static_cast<float>(gm::Engine::Current()->screenHeight());
    return {c.x + (at.x - c.x) * 1.25f, c.y + (at.y - c.y) * 1.25f + h * 0.125f};
  }

  void Hold(const gm::Vector2& toolPoint) {
    gm::Vector2 at = FingerFor(toolPoint);
    if (!holding && !OnPlayArea(at)) {
      // A stroke starts on the play area: pressed straight above the panel in the way, the finger then
      // slides to the spot (the press stays the play area's).
      float h = static_cast<float>(gm::Engine::Current()->screenHeight());
      for (float y = at.y; y < h; y += h / 64)
        if (OnPlayArea({at.x, y})) {
          tool = ToolFor({at.x, y});
          HoldFinger({at.x, y});
          return;
        }
      return;
    }
    tool = toolPoint;
    HoldFinger(at);
  }

  // Whether a press at this point lands on the play area (not on a button or panel drawn over it).
  static bool OnPlayArea(const gm::Vector2& at) {
    gm::Graphic* top = gm::UiEvents::Get().Raycast(at);
    return top && top->sceneObject().Name() == Gearmend::TouchSurface::ObjectName;
  }

  void HoldFinger(const gm::Vector2& at) {
    // A person does not start a stroke on a button: the press would be the button's.
    if (!holding && !OnPlayArea(at)) return;
    finger = at;
    if (holding) {
      gm::Input::Get().PointerMove(finger);
    } else {
      gm::Input::Get().PointerDown(finger);
      holding = true;
    }
  }

  // Looks at the car from the main camera and lays a sweep over the visible body of the stage: front-
  // facing triangles of the paintable surface, binned into cells a row spacing wide, visited row by row in
  // alternating directions. With onlyUnfinished, only cells where the surface still looks unworked; with
  // wholeView too, of all the body in view (looking a phase over), not only the stage's corner.
  std::vector<Target> Plan(Gearmend::RepairableObject& car, gm::Camera& cam, bool onlyUnfinished,
                           bool wholeView = false) {
    unfinished = 0;
    std::vector<Target> out;
    gm::Engine* e = gm::Engine::Current();
    float w = static_cast<float>(e->screenWidth()), h = static_cast<float>(e->screenHeight());
    gm::Vector3 eye = cam.transform().position();

    struct Part {
      const gm::Mesh* mesh;
      const std::vector<uint32_t>* triangles;
      gm::Matrix4 toWorld;
    };
    std::vector<Part> parts;
    gm::Bounds bounds;
    bool haveBounds = false;
    for (auto& ref : car.renderers) {
      gm::MeshRenderer* r = ref.Get();
      if (!r || !r->sceneObject().activeInHierarchy()) continue;
      gm::MeshFilter* f = r->GetComponent<gm::MeshFilter>();
      if (!f || !f->mesh()) continue;
      const auto& mats = r->materials();
      for (size_t j = 0; j < mats.size(); ++j) {
        if (mats[j] != car.paintMaterial || static_cast<int>(j) >= f->mesh()->subMeshCount()) continue;
        parts.push_back({f->mesh().get(), &f->mesh()->GetTriangles(static_cast<int>(j)),
                         r->transform().localToWorldMatrix()});
        if (haveBounds)
          bounds.Encapsulate(r->worldBounds());
        else
          bounds = r->worldBounds();
        haveBounds = true;
        break;
      }
    }
    if (parts.empty()) return out;

    // Pixels per metre at the body's centre; elsewhere it scales with the inverse distance.
    gm::Vector3 centre = bounds.center();
    gm::Vector3 c0 = cam.WorldToScreenPoint(centre),
                c1 = cam.WorldToScreenPoint(centre + cam.transform().right());
    float ppm = glm::length(gm::Vector2(c1.x - c0.x, c1.y - c0.y));
    if (!(ppm > 1) || c0.z <= 0) return out;
    float cell = std::max(4.0f, kRowSpacing * ppm);

    // Which way the triangles wind: most of a closed body faces away from its centre.
    double facing = 0;
    for (const Part& p : parts)
      for (size_t t = 0; t + 2 < p.triangles->size(); t += 3) {
        const auto& v = p.mesh->vertices();
        gm::Vector3 a = p.toWorld * gm::Vector4(v[(*p.triangles)[t]], 1);
        gm::Vector3 b = p.toWorld * gm::Vector4(v[(*p.triangles)[t + 1]], 1);
        gm::Vector3 c = p.toWorld * gm::Vector4(v[(*p.triangles)[t + 2]], 1);
        facing += glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre);
      }
    float winding = facing < 0 ? -1.0f : 1.0f;

    struct Cell {
      gm::Vector2 sum{0, 0}, roughSum{0, 0};
      gm::Vector3 roughWorld{0, 0, 0};
      float depth = 0;
      int count = 0;
      int unfinished = 0;
    };
    std::map<std::pair<int, int>, Cell> cells;
    for (const Part& p : parts) {
      const auto& v = p.mesh->vertices();
      const auto& colors = p.mesh->colors();
      bool haveColors = colors.size() == v.size();
      for (size_t t = 0; t + 2 < p.triangles->size(); t += 3) {
        uint32_t i0 = (*p.triangles)[t], i1 = (*p.triangles)[t + 1], i2 = (*p.triangles)[t + 2];
        gm::Vector3 a = p.toWorld * gm::Vector4(v[i0], 1);
        gm::Vector3 b = p.toWorld * gm::Vector4(v[i1], 1);
        gm::Vector3 c = p.toWorld * gm::Vector4(v[i2], 1);
        gm::Vector3 g = (a + b + c) / 3.0f;
        // Looking a phase over, whatever of the body this view shows is worked, also past the stage's
        // corner: some spots of a corner are out of its own view (off the screen's edge, behind its wheel)
        // and in sight of the next one.
        if (!wholeView && !InStage(stage, g, car.roofY)) continue;
        if (glm::dot(glm::cross(b - a, c - a) * winding, eye - g) <= 0) continue;
        gm::Vector3 s = cam.WorldToScreenPoint(g);
        // The tool reaches an eighth of the screen beyond either side (it leads the finger), so the body
        // just past the edge of the view is worked too.
        if (s.z <= cam.nearClipPlane() || s.x < -w / 8 || s.y < 0 || s.x >= w * 9 / 8 || s.y >= h) continue;
        bool rough =
            !haveColors || !LooksDone(colors[i0]) || !LooksDone(colors[i1]) || !LooksDone(colors[i2]);
        Cell& k = cells[{static_cast<int>(std::floor(s.x / cell)), static_cast<int>(std::floor(s.y / cell))}];
        k.sum += gm::Vector2(s.x, s.y);
        k.depth += s.z;
        ++k.count;
        if (rough) {
          ++k.unfinished;
          k.roughSum += gm::Vector2(s.x, s.y);
          k.roughWorld += g;
        }
      }
    }

    // Rows from the top of the screen down, each the other way round from the one before.
    std::map<int, std::vector<std::pair<int, Target>>, std::greater<int>> rows;
    unfinished = 0;
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
    for (const auto& [key, k] : cells) {
      unfinished += k.unfinished;
      // Going over, a cell with only a stray unworked triangle or two is not worth the stop.
      if (onlyUnfinished && k.unfinished < kWorthAStop) continue;
      // A sweep goes through the cell; going over, the tool aims at what still looks unfinished in it.
      gm::Vector2 mean =
          onlyUnfinished ? k.roughSum / static_cast<float>(k.unfinished)
                         : k.sum / static_cast<float>(k.count) + gm::Vector2(jitter(rng), jitter(rng)) * cell;
      float local = ppm * c0.z / std::max(1e-3f, k.depth / static_cast<float>(k.count));
      Target target{mean, local};
      if (onlyUnfinished) {
        // What looks unfinished may lie behind a wheel or a fold of the body, or on an edge the tool slips
        // off: the eye looks around the spot for where the tool would touch the car closest to it, and the
        // tool stays there a moment.
        target.tool =
            ClosestTouch(cam, mean, k.roughWorld / static_cast<float>(k.unfinished), 0.1f * local, w, h);
        target.dwell = phase == 1 ? kPaintDwell : kPolishDwell;
      }
      rows[key.second].push_back({key.first, target});
    }
    bool leftToRight = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
    for (auto& [y, row] : rows) {
      std::sort(row.begin(), row.end(), [&](const auto& l, const auto& r) {
        return leftToRight ? l.first < r.first : l.first > r.first;
      });
      for (auto& [x, target] : row) out.push_back(target);
      leftToRight = !leftToRight;
    }
    return out;
  }

  // Whether a spot of the body looks as the phase's tool leaves it: the polisher's grey, or the paint.
  bool LooksDone(const gm::Color& c) const {
    if (phase != 1) return ColorDistance(c, Gearmend::Painter::BaseColor) <= kUnpolished;
    Gearmend::ColorContainer* paint = Manager::Color();
    return ColorDistance(c, paint ? paint->value : gm::Color::White()) <= kUnpainted;
  }

  // What the eye remembers of the car from every side: per side, the triangles of the paintable body there
  // that still look unworked, and all the body's triangles.
  std::array<size_t, 5> Unworked(Gearmend::RepairableObject& car, size_t& all) const {
    std::array<size_t, 5> rough{};
    all = 0;
    for (const Gearmend::MeshContainer& m : car.meshes)
      for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const uint32_t* i = &m.triangles[t];
        ++all;
        if (LooksDone(m.colors[i[0]]) && LooksDone(m.colors[i[1]]) && LooksDone(m.colors[i[2]])) continue;
        gm::Vector3 g = (m.worldVertices[i[0]] + m.worldVertices[i[1]] + m.worldVertices[i[2]]) / 3.0f;
        for (int side = 0; side < 5; ++side)
          if (InStage(side, g, car.roofY)) ++rough[static_cast<size_t>(side)];
      }
    return rough;
  }

  // Whether the side of the car a stage shows looks finished: hardly a triangle of the body there is
  // unworked.
  bool Clean(Gearmend::RepairableObject& car, int side) const {
    size_t all = 0;
    return Unworked(car, all)[static_cast<size_t>(side)] * kCleanShare < all;
  }

  // Starts looking the phase over: the sides worth going back to, those showing the most unworked spots
  // first, until what the rest show is within the stars' room (painting has no roof side when the roof
  // cannot be painted). None: the phase is confirmed at once.
  void StartGoingOver(Gearmend::RepairableObject& car, int p) {
    size_t all = 0;
    std::array<size_t, 5> rough = Unworked(car, all);
    std::vector<int> sides;
    size_t left = 0;
    for (int side = 0; side < 5; ++side) {
      if (side == 2 && p == 1 && !car.roofPaintingAvailable) continue;
      if (rough[static_cast<size_t>(side)] * kCleanShare < all) continue;
      sides.push_back(side);
      left += rough[static_cast<size_t>(side)];
    }
    std::stable_sort(sides.begin(), sides.end(), [&](int a, int b) {
      return rough[static_cast<size_t>(a)] > rough[static_cast<size_t>(b)];
    });
    toGoOver.clear();
    for (int side : sides) {
      if (left * kLeftShare < all) break;
      toGoOver.push_back(side);
      left -= rough[static_cast<size_t>(side)];
    }
    summary += Format("looking phase %.0f over: %.0f of 5 sides to go back to\n", p,
                      static_cast<double>(toGoOver.size()));
    goingOver = true;
    if (toGoOver.empty()) FinishGoingOver(car, p);
  }

  void FinishGoingOver(Gearmend::RepairableObject& car, int p) {
    summary += Format(
        Manager::Fixing ? "fixing pass: phase %.0f gone over\n" : "phase %.0f looked over, precision %.4f\n",
        p, car.Precision());
    goingOver = false;
    toGoOver.clear();
    wantDone = true;
  }

  // Steps of the stage control from one stage to another, forwards (painting passes the roof by when it
  // cannot be painted).
  static int StepsForward(int from, int to, bool roof) {
    int steps = 0;
    for (int s = from; s != to && steps < 5; ++steps) {
      s = (s + 1) % 5;
      if (s == 2 && !roof) s = 3;
    }
    return steps;
  }

  // A side gone over (or passed by): on with the stage control towards the nearest side still to go back
  // to, or, with none left, the done button.
  void LeaveLookedOver(Gearmend::RepairableObject& car, int p, int s) {
    Release();
    toGoOver.erase(std::remove(toGoOver.begin(), toGoOver.end(), s), toGoOver.end());
    if (toGoOver.empty()) {
      FinishGoingOver(car, p);
      return;
    }
    bool roof = p == 0 || car.roofPaintingAvailable;
    int forward = 5, backward = 5;
    for (int side : toGoOver) {
      forward = std::min(forward, StepsForward(s, side, roof));
      backward = std::min(backward, StepsForward(side, s, roof));
    }
    Press(forward <= backward ? "nextStageButton" : "previousStageButton");
  }

  // Among points around aim (a grid of step pixels), the one whose ray from the camera meets the car closest
  // to spot; aim itself when no ray meets it. Only points the tool can reach on the screen.
  static gm::Vector2 ClosestTouch(gm::Camera& cam, gm::Vector2 aim, gm::Vector3 spot, float step, float w,
                                  float h) {
    gm::Vector2 best = aim;
    float bestDistance = std::numeric_limits<float>::max();
    for (int dy = -kTouchSearch; dy <= kTouchSearch; ++dy)
      for (int dx = -kTouchSearch; dx <= kTouchSearch; ++dx) {
        gm::Vector2 at = aim + gm::Vector2(static_cast<float>(dx), static_cast<float>(dy)) * step;
        if (at.x < 0 || at.y < 0 || at.x >= w || at.y >= h) continue;
        gm::RaycastHit hit;
        if (!gm::Physics::Raycast(cam.ScreenPointToRay(gm::Vector3(at.x, at.y, 0)), kRayReach, kCarLayers,
                                  hit))
          continue;
        float d = glm::length(hit.point - spot);
        if (d < bestDistance) {
          bestDistance = d;
          best = at;
        }
      }
    return best;
  }

  // ---- the screen: named elements pressed with the pointer ----

  // An element a person can press now: shown (not fading), its button usable, and on top at its centre.
  static bool Ready(const std::string& name, gm::Vector2* centre = nullptr) {
    gm::SceneObject* o = gm::UiEvents::FindElement(name);
    if (!o || gm::PanelGroup::EffectiveAlpha(*o) < 0.999f) return false;
    if (auto* b = o->GetComponent<gm::Button>(); b && !b->IsInteractable()) return false;
    gm::Vector2 c;
    if (!gm::UiEvents::CenterOf(name, c)) return false;
    gm::Graphic* top = gm::UiEvents::Get().Raycast(c);
    if (!top) return false;
    for (gm::Transform* t = &top->transform(); t; t = t->parent())
      if (&t->sceneObject() == o) {
        if (centre) *centre = c;
        return true;
      }
    return false;
  }
  static bool Visible(const std::string& name) { return gm::UiEvents::FindElement(name) != nullptr; }

  // Presses the element now and lets go in the next frame, as a tap.
  bool Press(const std::string& name) {
    gm::Vector2 c;
    if (now_ - lastPress < kBetweenPresses || !Ready(name, &c)) return false;
    Release();
    gm::Input::Get().PointerDown(c);
    tapAt = c;
    tapping = true;
    lastPress = now_;
    summary += "pressed " + name + "\n";
    return true;
  }

  // The number a label on the screen shows (its digits), or -1.
  static int Shows(const std::string& name) {
    gm::SceneObject* o = gm::UiEvents::FindElement(name);
    gm::Label* l = o ? o->GetComponent<gm::Label>() : nullptr;
    if (!l) return -1;
    std::string digits;
    for (char ch : l->text())
      if (ch >= '0' && ch <= '9') digits.push_back(ch);
    return digits.empty() ? -1 : std::stoi(digits);
  }

  static Gearmend::UserInterface* Hud() { return Gearmend::UserInterface::Find(); }

  // ---- daily quests: finished ones are claimed through the HUD's quests button and the window ----
  // True while the quests window takes the bot's taps.
  bool ClaimQuests() {
    Gearmend::DailyQuests* quests = Gearmend::DailyQuests::Instance();
    if (!quests) return false;
    const bool claimable =
        quests->AnyToClaim() || (quests->AllCompleted() && !quests->allCompletedRewardWasClaimed());
    if (Visible("dailyQuestsWindow")) {
      if (!claimable)
        Press("dailyQuestsWindow/closeButton");
      else if (Press("claimArea/claimButton"))
        summary += "daily quests claimed\n";
      return true;
    }
    if (!claimable || questsOpened >= 3 || !Ready("dailyQuestsIcon")) return false;
    if (Press("dailyQuestsIcon")) ++questsOpened;
    return true;
  }

  // The phase's done button, pressed once the finger is off (the button waits for it). After painting,
  // quality control may open: the bot carries on past the missed spots.
  Status ConfirmPhase() {
    Release();
    if (now_ - stageSince > kStageTimeout)
      return Fail(
          Format("the done button of phase %.0f could not be pressed for %.0f s", phase, kStageTimeout));
    if (!Visible("doneButton") && Visible("tapToPlay")) {
      // The done button comes with the car's first touch (fixing opens on the prompt again): a tap.
      gm::Vector3 c = Gearmend::Control::ScreenCenter();
      if (now_ - lastPress >= kBetweenPresses) {
        HoldFinger({c.x, c.y});
        lastPress = now_;
      }
      return status;
    }
    if (Press("doneButton")) wantDone = false;
    return status;
  }

  // Whatever dialog or after-phase panel stands on the screen: true when the bot dealt with it this frame.
  bool Dialogs() {
    if (Visible("popUp") && (Press("popUp/button") || tapping)) return true;
    if (Visible("inaccuracy")) {
      // The missed spots are fixed for a video when one is offered (a fixing pass follows when it plays);
      // without one, or when it does not play, the bot carries on past them.
      if (!triedFixVideo && Ready("fixButton")) {
        triedFixVideo = true;
        if (Press("fixButton")) summary += "quality control: fix asked for a rewarded video\n";
        return true;
      }
      if (Press("inaccuracy/continueButton"))
        summary += "quality control: carried on past the missed spots\n";
      return true;
    }
    return Visible("qualityControl");
  }

  // The painting phase's colour: a colour of the bar picked at random; an owned one applies at once, a
  // locked one opens the pop-up, where it is bought when the coins cover it (the pop-up shows which),
  // sometimes tried for a video, else the pop-up is closed and the bar keeps its colour.
  bool PickColor() {
    if (Visible("colorPopup")) {
      if (Ready("colorBuyAvailable")) {
        if (Press("colorBuyAvailable")) summary += "colour bought\n";
      } else {
        Press("colorPopupClose");
      }
      return true;
    }
    if (colorPicked || phase != 1 || !Visible("colors") || !Ready("colorTypeSolid")) return false;
    if (!colorTabPressed) {
      // A tab at random (the bar opens on the current colour's type).
      const char* tabs[] = {"colorTypeSolid", "colorTypeMetallic", "colorTypeMatte"};
      if (Press(tabs[std::uniform_int_distribution<int>(0, 2)(rng)])) colorTabPressed = true;
      return true;
    }
    if (now_ - lastPress < 0.5) return true;  // the strip settles on the tab's colours
    std::vector<std::string> shown;
    for (int id = 0; id < 64; ++id)
      if (std::string b = "color_" + std::to_string(id); Ready(b)) shown.push_back(b);
    colorPicked = true;
    if (shown.empty()) return false;
    colorTarget = std::uniform_int_distribution<int>(0, static_cast<int>(shown.size()) - 1)(rng);
    Press(shown[colorTarget]);
    return true;
  }

  // The rims shop: browse a few rims on, then the first the coins pay for on the way back (the stock rim
  // at worst), sometimes a rim for a video.
  bool PickRim() {
    if (!Visible("rimsShop")) return false;
    if (rimSteps < 0) rimSteps = std::uniform_int_distribution<int>(0, 3)(rng);
    if (rimSteps > 0) {
      if (Press("rimsNext")) --rimSteps;
      return true;
    }
    if (Ready("rimBuy")) {
      if (Press("rimBuy")) summary += "rim bought\n";
    } else if (Ready("rimUse")) {
      if (Press("rimUse")) summary += "stock rims kept\n";
    } else {
      Press("rimsPrevious");
    }
    return true;
  }

  // The end of a car: the summary counts up, the offers (the best one read off the pages, sometimes
  // taken for a video), the reward (sometimes multiplied for a video), then the after-sale panels.
  Status EndScreens() {
    Release();
    if (Dialogs()) return status;
    if (Visible("offers") && Ready("takeOfferButton")) {
      int best = 0, bestValue = -1;
      for (int i = 0; i < 3; ++i) {
        int v = Shows("offer" + std::to_string(i) + "/rewardLabel");
        if (v > bestValue) {
          best = i;
          bestValue = v;
        }
      }
      if (offerPage < best && Press("nextButton")) {
        ++offerPage;
      } else if (offerPage >= best && Press("takeOfferButton")) {
        summary += Format("offer %.0f of %.0f coins taken\n", best + 1, bestValue);
      }
      return status;
    }
    if (Ready("normalButton")) Press("normalButton");
    return status;
  }

  // Per wheel: hold to unscrew, let go, press again and hold to swap and screw on; the car moves to the
  // next wheel's view (and after the fourth to the next phase) by itself.
  Status Wheels(double now) {
    if (now - stageSince > kStageTimeout)
      return Fail(Format("no progress changing wheel %.0f for %.0f s; giving up", stage, kStageTimeout));
    double t = now - wheelSince;
    gm::Vector3 c = Gearmend::Control::ScreenCenter();
    if (t < 0) {
      Release();
    } else if (t < kUnscrewHold) {
      if (!holding) HoldFinger({c.x, c.y});
    } else if (t < kUnscrewHold + 0.1) {
      Release();
    } else if (t < kUnscrewHold + 0.1 + kScrewHold) {
      if (!holding) HoldFinger({c.x, c.y});
    } else {
      // Not on yet: another cycle of presses.
      Release();
      wheelSince = now + kWheelPause;
    }
    return status;
  }

  // The dynamometer as its screen runs it: the first touch starts the countdown, the finger keeps the
  // revs in the launch window until "GO", the run starts and the finger stays down through it; after
  // the run the rig is left, and once it is unloaded the done button moves on.
  Status Dyno(Gearmend::RepairableObject& car, double now) {
    if (now - stageSince > kStageTimeout)
      return Fail(Format("the dynamometer run did not end in %.0f s", kStageTimeout));
    gm::Vector3 c = Gearmend::Control::ScreenCenter();
    if (!dynoLoaded) {
      Release();
      return status;
    }
    if (dynoUnloaded) {
      Release();
      dynoLoaded = dynoUnloaded = dynoRunning = dynoLeft = false;
      dynoSince = dynoDoneAt = -1;
      summary += Format("dynamometer: %.0f hp measured\n", car.MeasuredPower);
      // The dyno screen moves on by itself once the rig is unloaded; without it, as its Done would.
      if (Gearmend::UserInterface* ui = Hud(); ui && !ui->dynoTest) ui->Done();
      return status;
    }
    bool screen = Hud() && Hud()->dynoTest;
    if (dynoDoneAt >= 0) {
      Release();
      if (!screen && !dynoLeft && now - dynoDoneAt >= kDynoLeave) {
        dynoLeft = true;
        Manager::DynamometerFinished();
      }
      return status;
    }
    if (dynoSince < 0) {
      dynoSince = now;
      HoldFinger({c.x, c.y});
      return status;
    }
    if (!dynoRunning && now - dynoSince >= kCountdown) {
      dynoRunning = true;
      bestPower = 0;
      bestRpm = 0;
      summary += Format("dynamometer launch at %.0f rpm\n", car.RPM);
      // The dyno screen's countdown starts the run; until it is on the screen, as it would.
      if (!screen)
        car.StartDynoTest([this] { dynoDoneAt = Now(); });
      else
        dynoDoneAt = -1;
      if (!holding) HoldFinger({c.x, c.y});
      return status;
    }
    if (dynoRunning) {
      // The power the readout shows peaks at some revs and falls beyond: the finger keeps the revs at the
      // best power seen so far, pressing below those revs and letting go once the power falls off above.
      if (car.PowerRatio > bestPower) {
        bestPower = car.PowerRatio;
        bestRpm = car.RPM;
      }
      bool past = car.RPM > bestRpm && car.PowerRatio < bestPower;
      if (past)
        Release();
      else if (!holding)
        HoldFinger({c.x, c.y});
    } else if (car.RPM < kLaunchRevs) {
      if (!holding) HoldFinger({c.x, c.y});
    } else {
      Release();
    }
    return status;
  }

  // After a sale: the tool and level panels' continue buttons (the level panel's "GO" loads the next
  // garage), then the next car.
  Status AfterSale(double now) {
    Release();
    if (now - soldAt > kEndTimeout) return Fail(Format("no next car within %.0f s of the sale", kEndTimeout));
    if (now - soldAt < kAfterSale) return status;
    if (Dialogs()) return status;
    if (Visible("levelProgress")) {
      if (Press("levelProgress/continueButton")) {
        levelWait = now;
        if (levelUp) summary += Format("level %.0f reached\n", Manager::Level() + 1);
        levelUp = false;
      }
      return status;
    }
    if (Visible("toolProgress")) {
      if (Press("toolProgress/continueButton")) levelWait = now;
      return status;
    }
    if (Visible("rateUs")) {
      // Sometimes off to the store's rating, else later.
      if (Ready("accept") && std::uniform_int_distribution<int>(0, 1)(shopRng) == 0) {
        if (Press("accept")) summary += "rating prompt: rated\n";
      } else if (Press("rateUsLater")) {
        summary += "rating prompt: later\n";
      }
      return status;
    }
    if (levelWait >= 0 && now - levelWait < kAfterLevel) return status;
    // What the run holds once the sold car is gone: a long run must not grow with the cars it plays.
    if (!memoryLogged) {
      memoryLogged = true;
      gm::Renderer::Resources gpu = gm::Renderer::Get().resources();
      summary += Format("memory after car %.0f: heap %.0f bytes, GPU %.0f bytes in %.0f objects\n", sold,
                        static_cast<double>(gm::Memory::HeapInUse()), static_cast<double>(gpu.bytes),
                        static_cast<double>(gpu.meshes + gpu.textures + gpu.targets));
    }
    if (sold >= cars) {
      // The run ends where a person would put the phone down: at the car shop, fully shown.
      gm::SceneObject* shop = gm::UiEvents::FindElement("objectsShop");
      if (!shop || gm::PanelGroup::EffectiveAlpha(*shop) < 0.999f) return status;
      if (shopSince < 0) shopSince = now;
      if (now - shopSince < kAfterSale) return status;
      return Finish(Format("sold %.0f cars", sold));
    }
    return ShopBuy(now);
  }

  // The next car from the car shop, as a person picks it: the most valuable car whose buy button shows
  // (its price read off the button), dragging the list until that button is on the screen; with none to
  // pay for, a car for a rewarded video.
  Status ShopBuy(double now) {
    if (!Visible("objectsShop")) {
      if (shopSince < 0) shopSince = now;
      if (now - shopSince > kEndTimeout) return Fail(Format("no car shop within %.0f s", kEndTimeout));
      return status;
    }
    if (shopSince < 0) shopSince = now;
    if (now - shopSince > kStageTimeout)
      return Fail(Format("no car bought in the shop in %.0f s", kStageTimeout));
    if (gm::UiEvents::FindElement("objectsShop/loading")) return status;  // a purchase under way
    std::string wanted;
    int bestValue = -1;
    std::string video;
    std::string free;
    for (int i = 0; i < 64; ++i) {
      std::string car = "car_" + std::to_string(i);
      if (!Visible(car)) break;
      // A daily car that is ready is taken for free, as anybody would.
      if (free.empty() && Visible(car + "/availableFree")) free = car + "/availableFree";
      if (Visible(car + "/available")) {
        int value = Shows(car + "/availableLabel");
        if (value > bestValue) {
          bestValue = value;
          wanted = car + "/available";
        }
      } else if (video.empty() && Visible(car + "/ads")) {
        video = car + "/ads";
      }
    }
    if (!free.empty()) wanted = free;
    if (wanted.empty()) {
      if (video.empty()) return Fail("no car in the shop can be bought, for coins or for a video");
      if (carVideos > 5) return Fail("no car bought: the videos for one did not play");
      wanted = video;
    }
    if (Ready(wanted)) {
      if (Press(wanted)) {
        if (wanted == video) ++carVideos;
        summary += std::string("car shop: ") +
                   (wanted == free    ? "a daily car for free"
                    : wanted == video ? "a car for a video"
                                      : "bought for coins") +
                   "\n";
      }
      return status;
    }
    // Off the list's view: drag the list so the button comes to the middle.
    gm::Vector2 view, at;
    if (now_ - lastPress < kBetweenPresses || !gm::UiEvents::CenterOf("objectsShop/scroller", view) ||
        !gm::UiEvents::CenterOf(wanted, at))
      return status;
    float reach = 300;
    gm::Vector2 d = view - at;
    if (glm::length(d) > reach) d *= reach / glm::length(d);
    // The list takes a drag anywhere on it, gaps between cards included: the finger goes down at its middle.
    const gm::Vector2 from = view;
    Release();
    gm::Input::Get().PointerDown(from);
    dragging = true;
    dragAt = from;
    dragTo = from + d;
    dragFrames = 8;
    lastPress = now_;
    return status;
  }

  // One frame of a drag: the finger moves a step towards its end and lifts there.
  void DragStep() {
    if (dragFrames > 0) {
      dragAt += (dragTo - dragAt) / static_cast<float>(dragFrames);
      gm::Input::Get().PointerMove(dragAt);
      --dragFrames;
      return;
    }
    gm::Input::Get().PointerUp(dragAt);
    dragging = false;
  }

  // A new car in the garage (bought in the shop): the car's work starts over.
  void NewCar(double now) {
    carLoaded = false;
    summary += "bought car " + std::to_string(Manager::ObjectId().Value()) + "\n";
    soldAt = -1;
    shopSince = -1;
    levelWait = -1;
    offerPage = 0;
    carVideos = 0;
    colorPicked = colorTabPressed = triedFixVideo = upgradeDecided = memoryLogged = goingOver = false;
    toGoOver.clear();
    // The last car's rig unloaded after its run: nothing of it stands for the next car's.
    dynoLoaded = dynoUnloaded = dynoRunning = dynoLeft = false;
    dynoSince = dynoDoneAt = -1;
    questsOpened = 0;
    colorTarget = rimSteps = -1;
    phase = stage = -1;
    step = Step::Start;
    startedAt = now;
    carSince = now;
  }

  // Before the first touch of a car (after the first game): sometimes an upgrade the coins pay for, or a
  // free one for a video, through its button. True while the bot waits on the panel.
  bool Upgrade(double now) {
    if (upgradeDecided || Manager::GameCount().Value() == 0) return false;
    if (now - carSince > 1.5 || (Visible("phaseControl") && !Visible("parameters"))) {
      upgradeDecided = true;
      return false;
    }
    if (!Visible("parameters")) return true;
    const char* names[] = {"polishingButton", "paintingButton", "earningsButton"};
    std::string cheapest, free;
    int cheapestCost = -1;
    for (const char* n : names) {
      if (!Ready(n)) return true;  // still fading in
      std::string b = n;
      if (Visible(b + "/availableVariant")) {
        int cost = Shows(b + "/availableVariantLabel");
        if (cost > 0 && (cheapestCost < 0 || cost < cheapestCost)) {
          cheapest = b;
          cheapestCost = cost;
        }
      }
      if (Visible(b + "/adsVariant")) free = b;
    }
    upgradeDecided = true;
    // Now and then, and only while the coins still leave plenty for the next car.
    int roll = std::uniform_int_distribution<int>(0, 3)(shopRng);
    if (!cheapest.empty() && roll < 2 && cheapestCost * 3 <= Manager::Coins().Value()) {
      if (Press(cheapest))
        summary += "upgrade bought: " + cheapest + " for " + std::to_string(cheapestCost) + " coins\n";
    } else if (!free.empty() && roll == 2) {
      if (Press(free)) summary += "upgrade for a video: " + free + "\n";
    }
    return true;
  }

  Status Tick() {
    if (status != Status::Running) return status;
    if (AnswerPrivacyDialog()) return status;
    // The start-up window stays until the privacy answer has gone through; nothing under it takes a touch.
    if (gm::SceneObject* window = gm::SceneObject::Find("StartLoadingBackground");
        window && window->activeInHierarchy()) {
      Release();
      return status;
    }
    if (cars <= 0) return Finish("no cars to play");
    double now = Now();
    now_ = now;
    if (tapping) {
      gm::Input::Get().PointerUp(tapAt);
      tapping = false;
      return status;
    }
    if (dragging) {
      DragStep();
      return status;
    }
    // The reminders window asks once, over everything: the bot agrees, as a player who wants the car would.
    if (Visible("notificationsConsentWindow")) {
      if (Press("notificationsConsentAccept")) summary += "reminders: agreed\n";
      return status;
    }
    if (carLoaded && Manager::RepairableObject()) NewCar(now);
    if (soldAt >= 0) return AfterSale(now);
    if (gameComplete) {
      if (now - completeAt > kEndTimeout)
        return Fail(Format("the end screens did not lead to a sale within %.0f s", kEndTimeout));
      return EndScreens();
    }
    Manager* manager = Manager::Instance();
    Gearmend::RepairableObject* car = Manager::RepairableObject();
    gm::Camera* cam = gm::Camera::main();
    gm::SceneObject* surface = gm::SceneObject::Find(Gearmend::TouchSurface::ObjectName);
    // A garage left empty by a sale in an earlier run: the car shop opens at start.
    if (manager && !car && Manager::ObjectId().Value() < 0 && Manager::Config()) {
      if (Dialogs()) return status;
      return ShopBuy(now);
    }
    if (!manager || !car || !cam || !surface || !surface->activeInHierarchy()) {
      Release();
      if (now - startedAt > kStartTimeout)
        return Fail(
            Format("no car to work after %.0f s: the main scene, its car or its touch surface is missing",
                   kStartTimeout));
      return status;
    }

    // Before the car's first touch, the quests finished so far are claimed.
    if (!holding && Hud() && !Hud()->started() && ClaimQuests()) return status;
    if (completed) {
      int done = *completed;
      completed.reset();
      if (done <= 1) {
        Release();
        summary +=
            Format("phase %.0f done at frame %.0f (%.2f s)\n", done, static_cast<double>(Frame()), now);
        if (done == 1) {
          Gearmend::ObjectData* data = Manager::ObjectData();
          summary += Format("precision %.4f after %.0f frames (%.2f s)\n", car->Precision(),
                            static_cast<double>(Frame()), now);
          std::string name = data ? data->name : std::string("?");
          summary +=
              "car " + std::to_string(Manager::ObjectId().Value()) + " (" + name + ") polished and painted\n";
        }
        // Before confirming, a careful player looks the car over: with the stage control back at the sides
        // that still show unworked spots, where no stage moves on by itself, those spots, then done.
        StartGoingOver(*car, done);
      }
    }
    if (Manager::Fixing && !fixingSeen)
      summary += "quality control: video watched, fixing the missed spots\n";
    fixingSeen = Manager::Fixing;
    if (wantDone) return ConfirmPhase();
    if (Dialogs() || PickRim()) {
      Release();
      if (now - stageSince > kStageTimeout) return Fail(Format("a dialog stayed for %.0f s", kStageTimeout));
      return status;
    }
    if (!holding && PickColor()) return status;
    if (!holding && phase <= 0 && Upgrade(now)) return status;

    int p = Manager::Phase(), s = Manager::Stage();
    if (p != phase || s != stage) {
      Release();
      // A new wheel is started after a short pause; the car still settles into the next view.
      wheelSince = now + (p == 2 && phase == 2 ? kWheelPause : 0);
      if (phase >= 0)
        summary += Format("phase %.0f stage %.0f left at frame %.0f (%.2f s)\n", phase, stage,
                          static_cast<double>(Frame()), now);
      // Fixing missed spots after a video goes over polishing and then painting again, where no stage moves
      // on by itself.
      bool fixingPhase = Manager::Fixing && p != phase && p <= 1;
      phase = p;
      stage = s;
      stageSince = now;
      if (fixingPhase) StartGoingOver(*car, p);
      passes = 0;
      dwellUntil = -1;
      path.clear();
      step = Step::Settle;
      return status;
    }
    if (p == 2) return Wheels(now);
    if (p == 3) return Dyno(*car, now);
    if (p >= 4) {
      Release();
      if (now - stageSince > kFinishTimeout)
        return Fail(Format("the finished car got no picture and price within %.0f s", kFinishTimeout));
      return status;
    }
    if (now - stageSince > kStageTimeout)
      return Fail(Format("no progress in phase %.0f stage %.0f for %.0f s (stage precision %.3f); giving up",
                         p, s, kStageTimeout, car->StagePrecision));

    if (step == Step::Settle || step == Step::Start) {
      Release();
      // Going over, a side not worth going back to is passed by without waiting for the camera.
      if (goingOver && std::find(toGoOver.begin(), toGoOver.end(), s) == toGoOver.end()) {
        LeaveLookedOver(*car, p, s);
        return status;
      }
      bool arrived = !Manager::CameraAnimating;
      if (!arrived) return status;
      step = Step::Sweep;
      path.clear();
      next = 0;
    }

    if (next >= path.size()) {
      // Going over finished stages (the phase's look-over, or fixing missed spots after a video), where the
      // stages do not move on by themselves: a few passes over what still looks unfinished, then the stage
      // control's next stage, and after the last one the done button.
      if (goingOver) {
        path = passes < kGoOverPasses && (passes == 0 || !Clean(*car, s)) ? Plan(*car, *cam, true, true)
                                                                          : std::vector<Target>{};
        // A pass that changed nothing will not be bettered by another (spots out of the tool's reach).
        if (passes > 0 && unfinished >= unfinishedBefore) path.clear();
        unfinishedBefore = unfinished;
        next = 0;
        if (path.empty()) {
          passes = kGoOverPasses;  // nothing more to do here: no new look every frame
          LeaveLookedOver(*car, p, s);
          return status;
        }
        ++passes;
        Hold(path[0].tool);
        next = 0;  // the tool may have started above the spot; it glides there and stays
        return status;
      }
      // First the whole visible stage, then the spots that still look unfinished; when none look it (the
      // stage waits for its time or for spots the eye cannot tell), the whole stage again.
      path = Plan(*car, *cam, passes > 0);
      if (path.empty()) path = Plan(*car, *cam, false);
      ++passes;
      next = 0;
      if (path.empty()) {
        // Nothing of this stage in sight: hold the tool on the car's middle so the car can move on.
        gm::Vector3 c = cam->WorldToScreenPoint(car->transform().position());
        Hold({c.x, c.y});
        return status;
      }
      Hold(path[0].tool);
      next = 1;
      return status;
    }

    const Target& target = path[next];
    if (dwellUntil >= 0) {
      // Staying on a spot: the tool keeps working it.
      Hold(target.tool);
      if (now < dwellUntil) return status;
      dwellUntil = -1;
      ++next;
      return status;
    }
    float dt = gm::Time::deltaTime() > 0 ? gm::Time::deltaTime() : 1.0f / 60;
    float speed = phase == 0 ? kPolishSpeed : kPaintSpeed;
    float stepPx = speed * dt * target.pixelsPerMetre * (target.dwell > 0 ? kBetweenSpots : 1);
    gm::Vector2 d = target.tool - tool;
    float dist = glm::length(d);
    float jump = 3 * kRowSpacing * target.pixelsPerMetre;
    if (dist <= stepPx || dist > jump) {
      Hold(target.tool);
      if (target.dwell > 0)
        dwellUntil = now + target.dwell;
      else
        ++next;
    } else {
      Hold(tool + d * (stepPx / dist));
    }
    return status;
  }
};

#else

struct AutoplayBot::Impl {
  Status status = Status::Failed;
  std::string message = "autoplay: this build has no game to play", summary;
  Impl(int, uint64_t) {}
  Status Tick() { return status; }
};

#endif

AutoplayBot::AutoplayBot(int cars, uint64_t seed) : impl_(std::make_unique<Impl>(cars, seed)) {}
AutoplayBot::~AutoplayBot() = default;

AutoplayBot::Status AutoplayBot::Tick() {
  return impl_->Tick();
}

const std::string& AutoplayBot::message() const {
  return impl_->message;
}

const std::string& AutoplayBot::summary() const {
  return impl_->summary;
}

}  // namespace gearmend_app
