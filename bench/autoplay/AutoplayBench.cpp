// The game as the bot plays it headless, and the idle frame, each in the engine's form and in the plain
// per-frame form kept as the baseline (Engine::Options::straightforward: scene walks for cameras, the
// silhouette drawn in full and lit). Before timing, both forms play the same car from the same seed and
// must write the same report, and idle the same frames to the same report; the run stops otherwise.
//
// BM_Autoplay reports "sim_per_wall": simulated seconds per wall second of five whole cars (each bought,
// polished, painted, sold), as gearmend --headless --autoplay 5 --seed 1 plays them. BM_IdleFrame times one
// frame of the main scene with the car in view and nobody touching.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/gearmend/App.h"
#include "app/gearmend/AppOptions.h"
#include "app/gearmend/CarLog.h"
#include "app/gearmend/GameHooks.h"
#include "kit/halvix/core/Core.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/LocalDateTime.h"
#include "platform/core/Time.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kSeed = 1;
constexpr int kSettleFrames = 600;
// The cars of the run the game is measured by (gearmend --headless --autoplay 5 --seed 1).
constexpr int kCars = 5;

fs::path Scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("gearmend_bench_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Write(const fs::path& p, const char* text) {
  std::ofstream f(p);
  f << text;
}

// A data folder where the privacy dialog has been answered, so the game starts without it (its answer comes
// from the natives' thread, and the pause while it is up would make runs differ). Copied for every run.
const fs::path& ConsentedData() {
  static const fs::path data = [] {
    fs::path dir = Scratch("consent");
    Write(dir / "settings.json", R"({"consent": {"answer": "accept", "after_s": 0}})");
    Write(dir / "script.json", R"([{"wait": {"pref": "consent_status_Analytics"}, "timeout": 30}])");
    gearmend_app::AppOptions o;
    o.headless = true;
    o.frames = 0;
    o.dataDir = (dir / "data").string();
    o.settings = (dir / "settings.json").string();
    o.script = (dir / "script.json").string();
    if (gearmend_app::App(o).Run() != 0) std::fprintf(stderr, "consent: the dialog was not answered\n");
    return dir / "data";
  }();
  return data;
}

fs::path FreshData(const fs::path& dir) {
  fs::copy(ConsentedData(), dir / "data", fs::copy_options::recursive);
  return dir / "data";
}

// Whole cars from an empty garage (bought, polished, painted, sold); returns the simulated seconds, the
// report in *report.
double PlayCars(bool straightforward, std::string* report) {
  fs::path dir = Scratch("play");
  gearmend_app::AppOptions o;
  o.headless = true;
  o.seed = kSeed;
  o.autoplay = kCars;
  o.dataDir = FreshData(dir).string();
  o.report = (dir / "report.json").string();
  o.straightforward = straightforward;
  // A fixed start, so the day's quests and the report's times do not follow the wall clock.
  o.now = gm::LocalDateTime::ParseIso("2026-12-24T12:00:00Z");
  if (gearmend_app::App(o).Run() != 0) return -1;
  if (report) *report = Slurp(dir / "report.json");
  gm::Json j = gm::Json::parse(Slurp(dir / "report.json"));
  return j["seconds"].get<double>();
}

// The main scene as the app starts it, left alone for a while so the camera has come to rest.
struct IdleGame {
  fs::path dir = Scratch("idle");
  std::unique_ptr<gm::Engine> engine;
  explicit IdleGame(bool straightforward) {
    fs::path data = FreshData(dir);
    gm::Engine::Options eo;
    eo.headless = true;
    eo.seed = kSeed;
    eo.straightforward = straightforward;
    engine = std::make_unique<gm::Engine>(eo);
    // The same fixed start as the played cars (after the engine: creating one resets the clock).
    gm::WallClock::SetZone(0);
    gm::WallClock::StartAt(gm::WallClock::ToUtc(*gm::LocalDateTime::ParseIso("2026-12-24T12:00:00Z")));
    gm::Console::SetEchoInfo(false);
    gm::AppFolders::SetPersistent(data.string());
    gm::AppFolders::SetCache((data / "cache").string());
    Halvix::Core::InitializeOnLoad();
    gearmend_app::GameHooks::Register();
    gearmend_app::CarLog::Start();
    gearmend_app::GameHooks::StartMainScene();
    for (int i = 0; i < kSettleFrames; ++i) engine->Step();
  }
};

void BM_Autoplay(benchmark::State& state) {
  const bool straightforward = state.range(0) == 0;
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double s = PlayCars(straightforward, nullptr);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < 0) {
      state.SkipWithError("the bot did not sell the cars");
      return;
    }
    simulated += s;
  }
  state.counters["sim_per_wall"] = simulated / wall;
  state.SetLabel(straightforward ? "straightforward" : "engine");
}
BENCHMARK(BM_Autoplay)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleFrame(benchmark::State& state) {
  const bool straightforward = state.range(0) == 0;
  IdleGame game(straightforward);
  for (auto _ : state) game.engine->Step();
  state.SetLabel(straightforward ? "straightforward" : "engine");
}
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A headless screenshot's encoding: the picture of the main scene (1080x1920) as PNG, in one pass at the
// fast level, beside the two passes of the simplified interface at its default level.
void BM_PngEncode(benchmark::State& state) {
  const bool straightforward = state.range(0) == 0;
  IdleGame game(false);
  std::shared_ptr<gm::Texture2D> shot = gm::Renderer::Get().CaptureScreen();
  if (!shot) {
    state.SkipWithError("no GL context");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> png = straightforward ? shot->EncodeToPNGStraightforward() : shot->EncodeToPNG();
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  gm::Texture2D back(1, 1);
  if (!back.LoadImage(straightforward ? shot->EncodeToPNGStraightforward() : shot->EncodeToPNG()) ||
      back.GetPixels32() != shot->GetPixels32())
    state.SkipWithError("the PNG does not decode to the picture");
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(straightforward ? "straightforward" : "one pass");
}
BENCHMARK(BM_PngEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both forms must play and idle alike before any figure counts.
bool SameResults() {
  std::string plain, fast;
  if (PlayCars(true, &plain) < 0 || PlayCars(false, &fast) < 0 || plain != fast || plain.empty()) {
    fs::path dir = Scratch("differ");
    Write(dir / "straightforward.json", plain.c_str());
    Write(dir / "engine.json", fast.c_str());
    std::fprintf(stderr, "autoplay: the two forms played differently (reports in %s)\n", dir.c_str());
    return false;
  }
  std::string idle[2];
  for (int form = 0; form < 2; ++form) {
    IdleGame game(form == 0);
    for (int i = 0; i < 120; ++i) game.engine->Step();
    idle[form] = gearmend_app::App::BuildReport().dump();
  }
  if (idle[0] != idle[1]) {
    std::fprintf(stderr, "idle frame: the two forms idled differently\n%s\n%s\n", idle[0].c_str(),
                 idle[1].c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const bool same = SameResults();
  if (same) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The scratch folders go; the reports of two forms that differ stay to be compared.
  if (same) fs::remove_all(fs::temp_directory_path() / ("gearmend_bench_" + std::to_string(::getpid())));
  return same ? 0 : 1;
}
