#include "game/core/Screenshot.h"

#include <utility>

#include "game/core/Manager.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/StaticRegistry.h"

namespace Gearmend {

namespace {
gm::Ref<Screenshot>& Instance() {
  static gm::Ref<Screenshot> instance;
  return instance;
}
const bool registered = gm::StaticRegistry::Register([] { Instance().Reset(); });

Screenshot* Find() {
  (void)registered;
  if (!Instance()) {
    if (gm::Engine* engine = gm::Engine::Current())
      for (gm::SceneObject* o : engine->AllObjects())
        if (auto* s = o->GetComponent<Screenshot>(); s && o->activeInHierarchy()) {
          Instance() = s;
          break;
        }
  }
  return Instance().Get();
}
}  // namespace

void Screenshot::OnCreate() {
  if (!Instance()) Instance() = this;
}

void Screenshot::Take(std::function<void()> callback) {
  Screenshot* s = Find();
  if (!s) {
    gm::Console::Warning("Screenshot: no capture component in the scene; the picture is skipped");
    if (callback) callback();
    return;
  }
  s->completedCallback = std::move(callback);
  if (s->_capture.IsRunning()) s->StopRoutine(s->_capture);
  s->_capture = s->StartRoutine(s->Capture());
}

gm::Routine Screenshot::Capture() {
  if (!editMode) Manager::SetScreenshotState(true);
  co_await gm::EndOfFrame{};
  if (!editMode) Manager::SetScreenshotState(false);
  auto callback = std::move(completedCallback);
  completedCallback = nullptr;
  if (callback) callback();
}

}  // namespace Gearmend
