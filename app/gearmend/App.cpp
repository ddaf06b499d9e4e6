#include "app/gearmend/App.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/gearmend/AutoplayBot.h"
#include "app/gearmend/CarLog.h"
#include "app/gearmend/GameHooks.h"
#include "app/gearmend/KitReport.h"
#include "app/gearmend/PrivacyDialogLook.h"
#include "app/gearmend/ProgressNotice.h"
#include "kit/halvix/assets/AssetsService.h"
#include "kit/halvix/assets/AssetsTypes.h"
#include "kit/halvix/core/Core.h"
#include "kit/halvix/crosspromo/QuollTypes.h"
#include "kit/plinth/AdImpressionTracker.h"
#include "kit/plinth/AdsLog.h"
#include "kit/plinth/FirebaseRemoteConfig.h"
#include "kit/plinth/IFirebaseRemoteConfigService.h"
#include "kit/plinth/PlinthTypes.h"
#include "platform/android/NativeSettings.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/input/Input.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Window.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvents.h"

namespace gearmend_app {

namespace fs = std::filesystem;

namespace {
// A headless run without frames, script or bot plays ten seconds.
constexpr int64_t kDefaultHeadlessFrames = 600;

bool CanWriteBeside(const std::string& file) {
  fs::path parent = fs::path(file).parent_path();
  if (parent.empty()) parent = ".";
  std::error_code ec;
  return fs::is_directory(parent, ec);
}
}  // namespace

std::optional<std::string> App::Validate() {
  if (!options_.script.empty())
    if (auto e =
            AutomationScript::Load(options_.script, {GameHooks::StateFields(), CarLog::Fields()}, script_))
      return e;
  if (!options_.report.empty() && !CanWriteBeside(options_.report))
    return "cannot write report '" + options_.report + "': its folder does not exist";
  if (!options_.screenshot.empty() && !CanWriteBeside(options_.screenshot))
    return "cannot write screenshot '" + options_.screenshot + "': its folder does not exist";
  if (!options_.dataDir.empty()) {
    std::error_code ec;
    if (fs::exists(options_.dataDir, ec) && !fs::is_directory(options_.dataDir, ec))
      return "--data-dir '" + options_.dataDir + "' is not a folder";
  }
  return std::nullopt;
}

int App::Run() {
  if (auto e = Validate()) {
    std::fprintf(stderr, "gearmend: %s\n", e->c_str());
    return 2;
  }
  // A window when there is a display (portrait 540x960 unless --size says otherwise); else headless.
  gm::Window window;
  // Runs after the engine (and its renderer's GPU objects) are gone, before the process exits: the driver's
  // drawing threads end with the context instead of being cut off at exit.
  struct HeadlessDeviceRelease {
    ~HeadlessDeviceRelease() { gm::GraphicsDevice::ReleaseHeadless(); }
  } releaseDevice;
  bool headless = options_.headless || !window.Open(options_.sizeGiven ? options_.width : 540,
                                                    options_.sizeGiven ? options_.height : 960, "Gearmend");

  gm::Engine::Options eo;
  eo.headless = headless;
  eo.fps = options_.fps;
  eo.seed = options_.seed;
  eo.straightforward = options_.straightforward;
  eo.width = headless ? options_.width : window.drawableWidth();
  eo.height = headless ? options_.height : window.drawableHeight();
  gm::Engine engine(eo);
  // Creating the engine reset every class-wide state, the settings included; nothing is written yet.
  if (!options_.settings.empty()) {
    std::string error;
    if (!gm::Settings::Load(options_.settings, error)) {
      std::fprintf(stderr, "gearmend: %s\n", error.c_str());
      return 2;
    }
  }
  // --now: the wall clock starts at that local moment (in its zone, when it names one) and runs with the run.
  if (options_.now) {
    if (options_.now->hasOffset) gm::WallClock::SetZone(options_.now->offsetMinutes);
    gm::WallClock::StartAt(gm::WallClock::ToUtc(*options_.now));
  }
  // In the window a frame is: events in, the frame, the picture out. Closing the window quits.
  auto step = [&] {
    if (!headless && !window.PollEvents()) engine.Quit();
    NoticeUnsavedProgress();
    engine.Step();
    if (!headless) window.Present();
  };
  if (!options_.dataDir.empty()) {
    gm::AppFolders::SetPersistent(options_.dataDir);
    gm::AppFolders::SetCache(fs::path(options_.dataDir) / "cache");
  }
  gm::Console::SetEchoInfo(!headless);

  // The stand-ins of the device's natives act as the settings say.
  gm::android::NativeSettings::Current() = gm::android::NativeSettings::FromSettings();
  PrivacyDialogLook::Install();

  // The kit core starts from its packaged configuration (services, logger) before the game's scene loads.
  Halvix::Assets::AssetsTypes::Register();
  Halvix::CrossPromo::QuollTypes::Register();
  Tarnwick::PlinthTypes::Register();
  Tarnwick::FirebaseRemoteConfig::Attach();
  Halvix::Core::InitializeOnLoad();
  FetchRemoteValuesWhenReady();
  GameHooks::Register();
  CarLog::Start();
  GameHooks::StartMainScene();
  NoticeUnsavedProgress();

  auto& input = gm::Input::Get();
  AutomationScript::Hooks hooks;
  hooks.step = step;
  // Headless the fixed step; in the window the real length of the frame just run, so that a script's
  // seconds and time-outs are the clock's whatever the frame rate.
  hooks.frameSeconds = [&] { return headless ? 1.0 / eo.fps : gm::Time::Current().unscaledDeltaTime; };
  hooks.down = [&](float x, float y) { input.PointerDown({x, y}); };
  hooks.move = [&](float x, float y) { input.PointerMove({x, y}); };
  hooks.up = [&](std::optional<std::pair<float, float>> p) {
    input.PointerUp(p ? gm::Vector2(p->first, p->second) : gm::Input::pointerPosition());
  };
  hooks.click = [](const std::string& name) { return gm::UiEvents::ClickByName(name); };
  hooks.screenshot = [](const std::string& file) { return gm::Window::SaveScreenshot(file); };
  hooks.locate = [&](const std::string& name) -> std::optional<AutomationScript::Hooks::Box> {
    gm::SceneObject* o = gm::UiEvents::FindElement(name);
    if (!o) return std::nullopt;
    gm::Canvas::ForceUpdateCanvases();
    gm::Rect r = static_cast<gm::RectTransform&>(o->transform()).ScreenRect();
    float height = static_cast<float>(engine.screenHeight());
    return AutomationScript::Hooks::Box{r.x + r.width / 2, height - (r.y + r.height / 2), r.width, r.height};
  };
  hooks.print = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  hooks.evaluate = &App::Evaluate;

  if (!script_.steps().empty()) {
    if (auto e = script_.Run(hooks)) {
      std::fprintf(stderr, "gearmend: %s\n", e->c_str());
      WriteOutputs();
      return 2;
    }
  }
  if (options_.autoplay) {
    AutoplayBot bot(*options_.autoplay, options_.seed);
    AutoplayBot::Status status = AutoplayBot::Status::Running;
    while (!engine.quitRequested() && (status = bot.Tick()) == AutoplayBot::Status::Running) step();
    std::printf("%s", bot.summary().c_str());
    if (status == AutoplayBot::Status::Failed) {
      std::fprintf(stderr, "gearmend: %s\n", bot.message().c_str());
      WriteOutputs();
      return 1;
    }
    if (!bot.message().empty()) std::printf("%s\n", bot.message().c_str());
  }
  // The window runs until it is closed unless --frames limits it.
  bool scripted = !script_.steps().empty() || options_.autoplay;
  int64_t frames = options_.frames.value_or(!headless ? INT64_MAX : scripted ? 0 : kDefaultHeadlessFrames);
  for (int64_t i = 0; i < frames && !engine.quitRequested(); ++i) step();
  engine.Quit();
  return WriteOutputs();
}

// The remote values are fetched once, as soon as the client reports it is ready (a fetch asked for while
// one runs is answered by it, so the kit facade asking as well changes nothing).
void App::FetchRemoteValuesWhenReady() {
  auto service = Halvix::Core::GetService<Halvix::Firebase::IFirebaseRemoteConfigService>();
  if (!service) return;
  if (service->IsRemoteConfigInitialized()) {
    service->FetchRemoteConfig();
    return;
  }
  auto once = std::make_shared<uint64_t>(0);
  std::weak_ptr<Halvix::Firebase::IFirebaseRemoteConfigService> weak = service;
  *once = service->FirebaseRemoteConfigInitializedSuccessful.Subscribe([weak, once] {
    if (auto s = weak.lock()) {
      s->FirebaseRemoteConfigInitializedSuccessful.Unsubscribe(*once);
      s->FetchRemoteConfig();
    }
  });
}

// Once the store cannot keep the run's progress (from the start or after a failed write), the player is
// told in the log and on the screen; the run itself goes on.
void App::NoticeUnsavedProgress() {
  auto& store = gm::PreferenceStore::Instance();
  if (noticeShown_ || store.Saves()) return;
  noticeShown_ = true;
  const std::string reason = store.NotSavedReason();
  gm::Console::Warning(std::string("gearmend: ") + ProgressNotice::Lead + reason);
  ProgressNotice::Show(reason);
}

int App::WriteOutputs() {
  if (!options_.report.empty()) {
    std::ofstream out(options_.report, std::ios::binary | std::ios::trunc);
    out << BuildReport().dump(2) << "\n";
    if (!out) {
      std::fprintf(stderr, "gearmend: cannot write report '%s'\n", options_.report.c_str());
      return 1;
    }
  }
  // The last frame as it stands, at the screen's size (the window's, or --size headless).
  if (!options_.screenshot.empty() && !gm::Window::SaveScreenshot(options_.screenshot)) {
    std::fprintf(stderr, "gearmend: cannot write screenshot '%s'\n", options_.screenshot.c_str());
    return 1;
  }
  return 0;
}

gm::Json App::BuildReport() {
  gm::Json report = gm::Json::object();
  report["frames"] = gm::Time::frameCount();
  // Simulated seconds, rounded to the microsecond so fixed steps read as the round figure they sum to.
  report["seconds"] = std::round(gm::Time::Current().time * 1e6) / 1e6;
  gm::Json prefs = gm::Json::object();
  for (const auto& e : gm::PreferenceStore::Instance().All())
    std::visit([&](const auto& v) { prefs[e.key] = v; }, e.value);
  report["prefs"] = prefs;
  // Whether this run's progress reached the file; if not, why.
  const bool saved = gm::PreferenceStore::Instance().Saves();
  report["progress_saved"] = saved;
  if (!saved) report["progress_not_saved_reason"] = gm::PreferenceStore::Instance().NotSavedReason();
  // Which settings file drove the stand-ins (the path only, never its values).
  report["settings"] = gm::Settings::Loaded() ? gm::Json(gm::Settings::Source().string()) : gm::Json(nullptr);
  report["consent"] = KitReport::Consent();
  report["remote_config"] = KitReport::RemoteConfig();
  report["advertising_id"] = KitReport::AdvertisingId();
  report["opened_urls"] = KitReport::OpenedUrls();
  report["cross_promotion"] = KitReport::CrossPromotion();
  report["daily"] = KitReport::Daily();
  report["analytics"] = KitReport::Analytics();
  if (GameHooks::Available()) {
    report["state"] = GameHooks::State();
    report["cars"] = CarLog::Report();
    report["screens"] = GameHooks::Screens();
  }
  report["ads"] = Tarnwick::AdsLog::Report();
  // Impressions queued, sent and dropped, and the lifetime revenue floors passed; the tester overlay.
  report["analytics"]["impressions"] = Tarnwick::AdImpressionTracker::Report();
  report["tester_overlay"] = KitReport::TesterOverlay();
  // The asset cache (entries with version and MIME type) and this run's downloads with their codes.
  auto assets = Halvix::Core::GetService<Halvix::Assets::AssetsService>();
  report["assets"] = assets ? assets->Report() : gm::Json(nullptr);
  return report;
}

std::optional<std::string> App::Evaluate(const gm::Json& c, bool& met) {
  met = false;
  if (c.contains("frame")) {
    if (!c["frame"].is_number_integer()) return std::string("\"frame\" takes an integer");
    met = gm::Time::frameCount() >= c["frame"].get<int64_t>();
  } else if (c.contains("time")) {
    if (!c["time"].is_number()) return std::string("\"time\" takes seconds");
    met = gm::Time::Current().time >= c["time"].get<double>() - 1e-9;
  } else if (c.contains("object")) {
    if (!c["object"].is_string()) return std::string("\"object\" takes a name");
    // An active scene object of that name, or an interface element by its path ("panel/name").
    const std::string& name = c["object"].get_ref<const std::string&>();
    met = gm::SceneObject::Find(name) != nullptr || gm::UiEvents::FindElement(name) != nullptr;
  } else if (c.contains("scene")) {
    if (!c["scene"].is_number_integer()) return std::string("\"scene\" takes a build index");
    met = gm::SceneManager::Get().GetSceneByBuildIndex(c["scene"].get<int>()).IsValid();
  } else if (c.contains("pref")) {
    if (!c["pref"].is_string()) return std::string("\"pref\" takes a key");
    met = gm::PreferenceStore::Instance().HasKey(c["pref"].get<std::string>());
  } else if (c.contains("state")) {
    if (!c["state"].is_string()) return std::string("\"state\" takes a field name of the report's state");
    gm::Json state = GameHooks::State();
    const std::string field = c["state"].get<std::string>();
    if (!state.contains(field)) return "the game state has no field '" + field + "'";
    const gm::Json& v = state[field];
    if (c.contains("equals"))
      met = v == c["equals"];
    else if (c.contains("atLeast"))
      met = v.is_number() && c["atLeast"].is_number() && v.get<double>() >= c["atLeast"].get<double>();
    else
      met = !v.is_null() && v != false;
  } else if (c.contains("car")) {
    if (!c["car"].is_string()) return std::string("\"car\" takes a field name of the report's last car");
    const std::string field = c["car"].get<std::string>();
    gm::Json v = CarLog::LastCarField(field);
    if (c.contains("equals"))
      met = v == c["equals"];
    else if (c.contains("atLeast"))
      met = v.is_number() && c["atLeast"].is_number() && v.get<double>() >= c["atLeast"].get<double>();
    else
      met = !v.is_null() && v != false;
  } else {
    return "unknown condition " + c.dump();
  }
  return std::nullopt;
}

}  // namespace gearmend_app
