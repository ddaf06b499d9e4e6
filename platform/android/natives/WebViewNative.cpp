/*
 * Lets Java callers show banner, interstitial and rewarded pages, one of each kind at a time, and
 * sends their events to a listener. A show call picks up the listener registered for its kind,
 * moves to the main thread and ends in Show, which opens a WebViewScreen, fills the slot of that
 * kind and sets timers when pages act by themselves. Events go back through Report on the natives'
 * thread. The slots belong to the main thread, while listeners has a mutex; both are indexed by
 * kind, with the banner at 0.
 */
#include "platform/android/natives/WebViewNative.h"

#include <array>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/android/JavaClass.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/NativeSettings.h"
#include "platform/android/NativeThread.h"
#include "platform/android/NativeTimers.h"
#include "platform/android/natives/WebViewPage.h"
#include "platform/android/natives/WebViewScreen.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"

namespace gm::android {

namespace {

using Kind = WebViewScreen::Kind;
using Listener = std::shared_ptr<JavaProxy>;

// listener is the one the page was opened with, so registering another does not redirect the
// events sent through this slot.
struct Slot {
  Ref<WebViewScreen> view;
  std::string id;
  Listener listener;
};

std::mutex listenerMutex;
std::array<Listener, 3> listeners;  // guarded by listenerMutex: SetAdEventListener may come from any thread
std::array<Slot, 3> slots;          // main thread

const bool registered = StaticRegistry::Register([] {
  std::lock_guard lock(listenerMutex);
  listeners = {};
  slots = {};
});

const char* ClassOf(Kind kind) {
  switch (kind) {
    case Kind::Banner:
      return WebViewNative::BannerClass;
    case Kind::Interstitial:
      return WebViewNative::InterstitialClass;
    case Kind::Rewarded:
      return WebViewNative::RewardedClass;
  }
  return WebViewNative::InterstitialClass;
}

// From the natives' thread, to the listener the page was opened with; a page without one tells nobody.
void Report(const Listener& listener, const std::string& id, const char* event, std::string data = {}) {
  if (!listener) {
    Console::Warning(std::string("WebView: no listener for event '") + event + "' of " + id);
    return;
  }
  const uint64_t run = NativeTimers::Run();
  NativeThread::Post([listener, id, event = std::string(event), data = std::move(data), run] {
    if (run == NativeTimers::Run())
      listener->Invoke(WebViewNative::EventMethod, {JavaValue(id), JavaValue(event), JavaValue(data)});
  });
}

void OnMain(std::function<void()> work) {
  if (MainThreadQueue::IsMainThread())
    work();
  else
    MainThreadQueue::Engine().Post(std::move(work));
}

bool ReadPage(const std::string& hostPath, std::string& html) {
  // Drops the 7 characters of the scheme and its slashes, so an absolute path keeps its own
  // leading slash.
  std::string path = hostPath.rfind("file://", 0) == 0 ? hostPath.substr(7) : hostPath;
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The buffer starts at the limit and shrinks to what was read, so a longer page is cut off
  // there. A short read sets the stream's fail state but not bad, hence the test at the end.
  html.resize(WebViewPage::kMaxPageBytes);
  in.read(html.data(), static_cast<std::streamsize>(html.size()));
  html.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

// With 0.25 about one call in four is true. Rates of 0 and below or 1 and above are decided
// without drawing, so they do not shift the random sequence.
bool Draw(double rate) {
  return rate >= 1 || (rate > 0 && Random::value() < rate);
}

// A negative setting leaves the choice to the engine: pages act by themselves when it is headless
// or there is none. Otherwise 1 means yes and other values mean no.
bool ActsByItself() {
  int mode = NativeSettings::Current().webViews.autoClose;
  if (mode >= 0) return mode == 1;
  Engine* engine = Engine::Current();
  return !engine || engine->headless();
}

void Show(Kind kind, const std::string& id, const std::string& hostPath, const std::string& content,
          const Listener& listener) {
  Slot& slot = slots[static_cast<size_t>(kind)];
  if (WebViewScreen* up = slot.view.Get()) {
    // An interstitial or rewarded page that is up refuses a new one, even under the same id,
    // whereas a banner is shown again or replaced.
    if (kind != Kind::Banner) {
      Console::Warning(std::string("WebView: ") + ClassOf(kind) + " already shows " + slot.id);
      Report(listener, id, "shown", "false");
      return;
    }
    if (slot.id == id) {
      up->SetVisible(true);
      Report(listener, id, "shown", "true");
      return;
    }
    // The replaced banner's own listener hears of it. The slot is emptied before the new page is
    // read, so a failed load leaves no banner.
    Report(slot.listener, slot.id, "override");
    SceneObject::Destroy(&up->sceneObject());
    slot = {};
  }
  std::string html;
  if (!ReadPage(hostPath, html)) {
    Console::Warning("WebView: cannot load the page " + hostPath);
    Report(listener, id, "shown", "false");
    return;
  }
  const auto& settings = NativeSettings::Current().webViews;
  if (Draw(settings.showFailureRate)) {
    Report(listener, id, "shown", "false");
    return;
  }
  WebViewPage parsed = WebViewPage::Parse(html, content);
  WebViewScreen::Page page{id, parsed.name, parsed.assetPath, settings.adSeconds};
  WebViewScreen::Actions actions;
  actions.clicked = [listener, id] { Report(listener, id, "click"); };
  actions.closed = [kind, listener, id](bool rewarded) {
    Slot& s = slots[static_cast<size_t>(kind)];
    // Cleared only while the slot still holds this id, so a page that closes late does not empty
    // the slot of a different one.
    if (s.id == id) s = {};
    Report(listener, id, "hidden", kind == Kind::Rewarded ? (rewarded ? "true" : "false") : "");
  };
  WebViewScreen* view = WebViewScreen::Open(kind, page, std::move(actions));
  slot = {Ref<WebViewScreen>(view), id, listener};
  Report(listener, id, "shown", "true");
  if (!ActsByItself()) return;
  Ref<WebViewScreen> ref(view);
  if (settings.click)
    NativeTimers::After(WebViewNative::ClickAfterSeconds, [ref] {
      if (WebViewScreen* v = ref.Get()) v->Click();
    });
  if (kind == Kind::Banner) return;
  double closeAfter = settings.adSeconds;
  // With 30 seconds set, a drawn early close comes after 15.
  if (kind == Kind::Rewarded && Draw(settings.earlyCloseRate)) closeAfter /= 2;
  NativeTimers::After(closeAfter, [ref] {
    if (WebViewScreen* v = ref.Get()) v->Close();
  });
}

void DefineClass(Kind kind, const char* showMethod) {
  const char* name = ClassOf(kind);
  JavaClass::Define(name, "SetAdEventListener", [kind](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<Listener>(args, why)) return JavaResult::Fail(why);
    std::lock_guard lock(listenerMutex);
    listeners[static_cast<size_t>(kind)] = std::get<Listener>(args[0]);
    return JavaResult::Ok();
  });
  JavaClass::Define(name, showMethod, [kind](const JavaArgs& args) {
    std::string why;
    using S = std::string;
    if (!JavaArgsMatch<S, S, S>(args, why)) return JavaResult::Fail(why);
    // Taken at the time of the call, not when Show runs; the lock is released before OnMain, which
    // may run Show at once.
    Listener listener;
    {
      std::lock_guard lock(listenerMutex);
      listener = listeners[static_cast<size_t>(kind)];
    }
    OnMain([kind, id = std::get<S>(args[0]), host = std::get<S>(args[1]), content = std::get<S>(args[2]),
            listener] { Show(kind, id, host, content, listener); });
    return JavaResult::Ok();
  });
}

}  // namespace

WebViewScreen* WebViewNative::Current(int kind) {
  if (kind < 0 || kind > 2) return nullptr;
  return slots[static_cast<size_t>(kind)].view.Get();
}

void WebViewNative::Register() {
  (void)registered;
  DefineClass(Kind::Banner, "ShowBanner");
  DefineClass(Kind::Interstitial, "ShowInterstitial");
  DefineClass(Kind::Rewarded, "ShowRewarded");
  JavaClass::Define(BannerClass, "HideBanner", [](const JavaArgs& args) {
    if (!args.empty()) return JavaResult::Fail("HideBanner takes no arguments");
    OnMain([] {
      // The slot is kept, so ShowBanner with the same id makes this view visible again without
      // reading the page.
      Slot& slot = slots[0];
      if (WebViewScreen* v = slot.view.Get()) {
        v->SetVisible(false);
        Report(slot.listener, slot.id, "hidden");
      }
    });
    return JavaResult::Ok();
  });
  JavaClass::Define(BannerClass, "UnloadBanner", [](const JavaArgs& args) {
    if (!args.empty()) return JavaResult::Fail("UnloadBanner takes no arguments");
    OnMain([] {
      // A copy is taken because the id and listener are still needed for the event after the slot
      // is cleared.
      Slot slot = slots[0];
      slots[0] = {};
      if (WebViewScreen* v = slot.view.Get()) {
        SceneObject::Destroy(&v->sceneObject());
        Report(slot.listener, slot.id, "unloaded");
      }
    });
    return JavaResult::Ok();
  });
}

}  // namespace gm::android
