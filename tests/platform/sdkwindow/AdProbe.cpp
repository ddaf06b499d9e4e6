// A small window program for the window test of the mediation SDK stand-in: it shows a rewarded ad in a
// real window, saves pictures of it, tells on stdout where its close button is once the countdown ended,
// and waits for a real click there.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Window.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/ui/UiEvents.h"

// Plays one rewarded ad in a real 540 by 960 window and reports the result on stdout and in the
// exit code. The SDK gets its settings and event handlers before Init; then each pass of the loop
// polls the window, steps the engine and presents the picture. The handlers only append to one
// list, which ends the loop and becomes the outcome line. Exit code 0 needs exactly opened,
// rewarded, closed in that order; another outcome gives 1, a missing argument 2 and a window that
// does not open 3.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gm_ad_probe OUTPUT_FOLDER\n");
    return 2;
  }
  std::string out = argv[1];
  gm::Window window;
  if (!window.Open(540, 960, "Gearmend ad")) return 3;
  gm::Engine::Options o;
  o.headless = false;
  o.width = window.drawableWidth();
  o.height = window.drawableHeight();
  gm::Engine engine(o);
  gm::SceneObject::Create("camera")->AddComponent<gm::Camera>()->SetBackgroundColor(
      gm::Color(0.3f, 0.3f, 0.3f, 1));

  gm::MediationSettings s;
  s.online = true;
  s.loadLatency = 0.3;
  s.adSeconds = 3;
  s.autoClose = false;
  gm::MediationSdk& sdk = gm::MediationSdk::Get();
  sdk.Configure(s);
  std::vector<std::string> events;
  sdk.RewardedOpened.Subscribe([&] { events.push_back("opened"); });
  sdk.RewardedRewarded.Subscribe([&](std::string) { events.push_back("rewarded"); });
  sdk.RewardedClosed.Subscribe([&] { events.push_back("closed"); });
  sdk.Init("probe");

  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  auto frame = [&] {
    if (!window.PollEvents()) return false;
    engine.Step();
    window.Present();
    return true;
  };
  bool shown = false, countdownShot = false, closeTold = false;
  double shownAt = 0;
  // The 60 second limit ends the run when nobody clicks, and frame() ends it as soon as PollEvents
  // answers false.
  while (elapsed() < 60 && frame()) {
    if (!shown && sdk.IsRewardedVideoAvailable()) {
      sdk.ShowRewardedVideo("CONTINUE");
      shown = true;
      shownAt = elapsed();
    }
    if (shown && !countdownShot && elapsed() - shownAt > 1) {
      countdownShot = gm::Window::SaveScreenshot(out + "/countdown.png");
      std::printf("countdown=%.1f\n", sdk.CountdownLeft());
      std::fflush(stdout);
    }
    gm::Vector2 center;
    // CenterOf finds nothing until the button exists. Its y counts from the bottom, so with a
    // screen 960 high a centre at y 900 is printed as 60.
    if (!closeTold && gm::UiEvents::CenterOf(gm::MediationSdk::kCloseButton, center)) {
      gm::Window::SaveScreenshot(out + "/close.png");
      // Window pixels from the top left, for the pointer.
      std::printf("close=%d %d\n", static_cast<int>(center.x),
                  static_cast<int>(engine.screenHeight() - center.y));
      // Piped stdout is buffered in blocks, so without the flush the reader would wait for a
      // position still held here.
      std::fflush(stdout);
      closeTold = true;
    }
    if (closeTold && !sdk.AdOnScreen() && !events.empty() && events.back() == "closed") break;
  }
  for (int i = 0; i < 3; ++i) frame();
  gm::Window::SaveScreenshot(out + "/after.png");
  std::string outcome;
  for (auto& e : events) outcome += (outcome.empty() ? "" : ",") + e;
  std::printf("outcome=%s\n", outcome.c_str());
  window.Close();
  return outcome == "opened,rewarded,closed" ? 0 : 1;
}
