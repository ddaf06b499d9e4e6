// A small window program for the cross-promotion window test: over a stand-in game picture it plays the
// video square (a clip into a render texture, one game after another) and then shows an interstitial page of
// the desktop web-view plugin through the kit's ad unit; it saves pictures, tells on stdout where the page's
// close control is, and waits for a real click there.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/halvix/core/ThreadUtility.h"
#include "kit/halvix/crosspromo/EmbeddedSquareController.h"
#include "kit/halvix/crosspromo/InterstitialController.h"
#include "platform/android/NativeSettings.h"
#include "platform/android/natives/Natives.h"
#include "platform/android/natives/WebViewNative.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VideoPlayer.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvents.h"

using namespace Halvix::CrossPromo;

namespace {
Halvix::CrossPromo::WaterfallEntry Entry(const std::string& id) {
  WaterfallEntry e;
  e.internalId = id;
  e.displayName = id;
  e.targetPlacement = "default";
  e.hostAssetUrl = "http://h/" + id + ".html";
  e.contentAssetsUrl["video"] = "http://h/" + id;
  return e;
}
// Works for both controllers because it uses just the calls they share. The order matters:
// context, Initialize, waterfall data, and then the queue built from that data can be walked.
template <class C>
void Fill(C& controller, const std::shared_ptr<AdServices>& services, const std::vector<std::string>& ids,
          const std::string& page, const std::string& content) {
  controller.SetContext({nullptr, nullptr, nullptr, services});
  controller.Initialize();
  std::vector<WaterfallEntry> entries;
  for (auto& id : ids) entries.push_back(Entry(id));
  controller.SetWaterfallsData(entries);
  // The placement must be the one Entry writes into targetPlacement, or these ads are not found
  // here.
  for (auto& e : controller.Queue("default")->queue) {
    e->SetLocalHostAssetUrl(page);
    e->SetLocalContentAssetUrl(content);
  }
}
}  // namespace

int main(int argc, char** argv) {
  // Exit codes tell the stages apart: 2 for missing arguments, 3 for no window, 4 for no square
  // ad, 5 for no interstitial, and 0 or 1 for the outcome.
  if (argc < 5) {
    std::fprintf(stderr, "usage: gm_crosspromo_probe OUTPUT_FOLDER PAGE CREATIVE_PNG CLIP_MP4\n");
    return 2;
  }
  std::string out = argv[1], page = argv[2], creative = argv[3], clip = argv[4];
  gm::Window window;
  if (!window.Open(540, 960, "Gearmend cross-promotion")) return 3;
  gm::Engine::Options o;
  o.headless = false;
  // The drawable size can differ from the requested 540 by 960 on a high-density display, so the
  // engine takes it from the window.
  o.width = window.drawableWidth();
  o.height = window.drawableHeight();
  gm::Engine engine(o);
  gm::android::Natives::Install();
  gm::android::NativeSettings::Current().webViews.autoClose = 0;  // the page waits for the press
  gm::SceneObject::Create("camera")->AddComponent<gm::Camera>()->SetBackgroundColor(
      gm::Color(0.3f, 0.3f, 0.3f, 1));
  // The game's menu: the square's texture in a panel at the top left.
  gm::RectTransform& root = gm::RectTransform::Create("menu");
  root.sceneObject().AddComponent<gm::Canvas>()->SetReferenceResolution({1080, 1920});
  gm::RectTransform& square = gm::RectTransform::Create("CrossPromoVideo", &root);
  square.SetLayout({0, 1}, {0, 1}, {0.5f, 0.5f}, {190, -520}, {256, 256});
  auto texture = std::make_shared<gm::RenderTexture>(256, 256, 0);
  square.sceneObject().AddComponent<gm::Image>()->SetTexture(texture);

  // Callbacks write here by reference, so the list is declared before the controllers and the ad
  // and outlives them.
  std::vector<std::string> events;
  auto services = std::make_shared<AdServices>();
  EmbeddedSquareController squares;
  InterstitialController interstitials;
  services->executeImpression = [&](AdUnit unit, const DisplayedAdInfo& info) {
    events.push_back(std::string("impression:") + std::string(AdUnitName(unit)));
    // Moving the queue on after a square's impression lets the next getAd return the other game.
    // Interstitials are just recorded.
    if (unit == AdUnit::EmbeddedSquare) squares.AdvanceQueue(info.placementIdentifier);
  };
  // The ad unit is ignored because the interstitial is fetched from its own controller further
  // down.
  services->getAd = [&](AdUnit, const std::string& p) { return squares.GetAdForPlacement(p); };
  Fill(squares, services, {"one", "two"}, page, clip);
  Fill(interstitials, services, {"com.maker.rally"}, page, creative);
  Halvix::Utility::ThreadUtility::InvokeAwaitingCallbacks();

  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  auto frame = [&] {
    if (!window.PollEvents()) return false;
    engine.Step();
    Halvix::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    window.Present();
    return true;
  };
  auto sq = std::dynamic_pointer_cast<EmbeddedSquare>(squares.GetAdForPlacement("default"));
  if (!sq) return 4;
  // The square renders into the same texture that the menu's Image shows.
  sq->Show(texture, &square.sceneObject(), [](EmbeddedSquare*) {});
  std::shared_ptr<Interstitial> ad;
  // Each flag opens the next stage. A flag that takes SaveScreenshot's result stays false when the
  // save fails, so the picture is tried again on the next frame.
  bool first = false, second = false, shown = false, told = false;
  while (elapsed() < 60 && frame()) {
    if (!first && elapsed() > 1.0) first = gm::Window::SaveScreenshot(out + "/square1.png");
    if (first && !second && elapsed() > 1.6) second = gm::Window::SaveScreenshot(out + "/square2.png");
    if (second && !ad) {
      ad = std::dynamic_pointer_cast<Interstitial>(interstitials.GetAdForPlacement("default"));
      if (!ad) return 5;
      // Subscribed before Show, so an event raised inside Show is recorded too.
      ad->Shown.Subscribe([&] { events.push_back("shown"); });
      ad->Hidden.Subscribe([&] { events.push_back("hidden"); });
      ad->Show();
    }
    gm::Vector2 center;
    if (ad && !shown && gm::UiEvents::CenterOf("WebViewInterstitialClose", center)) {
      // A few more frames give the page time to be drawn before the picture.
      for (int i = 0; i < 3; ++i) frame();
      shown = gm::Window::SaveScreenshot(out + "/interstitial.png");
    }
    if (shown && !told) {
      // Asked again because frames have passed since the first lookup. The y axis is flipped for
      // the reader: with a height of 960, a centre at y 900 is printed as 60.
      gm::UiEvents::CenterOf("WebViewInterstitialClose", center);
      std::printf("close=%d %d\n", static_cast<int>(center.x),
                  static_cast<int>(engine.screenHeight() - center.y));
      // Output to a pipe is buffered. Without the flush the reader would wait for the position
      // while this loop waits for the click.
      std::fflush(stdout);
      told = true;
    }
    if (told && !events.empty() && events.back() == "hidden") break;
  }
  for (int i = 0; i < 3; ++i) frame();
  gm::Window::SaveScreenshot(out + "/after.png");
  std::string outcome;
  // Square impressions depend on timing, so they are left out and counted separately. rfind at
  // position 0 is a prefix test.
  for (auto& e : events)
    if (e.rfind("impression:EmbeddedSquare", 0) != 0) outcome += (outcome.empty() ? "" : ",") + e;
  int squareImpressions = 0;
  for (auto& e : events) squareImpressions += e == "impression:EmbeddedSquare";
  std::printf("outcome=%s\nsquare_impressions=%d\nsquare_frames=%lld\n", outcome.c_str(), squareImpressions,
              static_cast<long long>(sq->player() ? sq->player()->decodedFrames() : -1));
  sq->Hide();
  window.Close();
  // The page's impression may come before or after "shown", but "hidden" has to be last. A run
  // that times out without it returns 1.
  return outcome == "shown,impression:Interstitial,hidden" ||
                 outcome == "impression:Interstitial,shown,hidden"
             ? 0
             : 1;
}
