#include "platform/android/NativeTimers.h"

#include <atomic>

#include "platform/android/NativeThread.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"

namespace gm::android {

namespace {
std::atomic<uint64_t> nextId{1};
std::atomic<uint64_t> run{1};
const bool registered = StaticRegistry::Register([] { run.fetch_add(1); });
}  // namespace

uint64_t NativeTimers::Run() {
  (void)registered;
  return run.load();
}

void NativeTimers::OnShutdown() {
  run.fetch_add(1);
  items_.clear();
}

uint64_t NativeTimers::After(double seconds, std::function<void()> work) {
  const uint64_t id = nextId.fetch_add(1);
  auto add = [id, seconds, work = std::move(work)]() mutable {
    Engine* engine = Engine::Current();
    if (!engine) return;
    engine->System<NativeTimers>().items_.push_back(
        Item{id, Time::Current().unscaledTime + (seconds > 0 ? seconds : 0), std::move(work)});
  };
  if (MainThreadQueue::IsMainThread())
    add();
  else
    MainThreadQueue::Engine().Post(std::move(add));
  return id;
}

void NativeTimers::Cancel(uint64_t id) {
  auto drop = [id] {
    Engine* engine = Engine::Current();
    if (!engine) return;
    if (auto* timers = engine->FindSystem<NativeTimers>())
      std::erase_if(timers->items_, [id](const Item& i) { return i.id == id; });
  };
  if (MainThreadQueue::IsMainThread())
    drop();
  else
    MainThreadQueue::Engine().Post(drop);
}

void NativeTimers::OnPreUpdate() {
  // Headless runs reproduce frame for frame: what the natives' thread was given by now has answered before
  // this frame goes on, whatever the machine's load.
  if (Engine* engine = Engine::Current(); engine && engine->headless()) NativeThread::Drain();
  const double now = Time::Current().unscaledTime;
  std::vector<Item> due;
  for (auto it = items_.begin(); it != items_.end();) {
    if (it->due <= now + 1e-9) {
      due.push_back(std::move(*it));
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
  // Work may add timers; the list was left in a consistent state first.
  for (auto& i : due) i.work();
}

}  // namespace gm::android
