/*
 * Drives coroutines across frames. A co_await records in the promise what the routine waits for;
 * each pass tests that record, resumes the routines that are ready, and then sweeps out finished
 * or stopped ones. Start runs the first step at once, so a routine can start another while its own
 * step is still on the stack. Stopping only sets a flag in the shared state; the coroutine frames
 * are destroyed later by Collect or Clear.
 */
#include "platform/core/RoutineScheduler.h"

#include <exception>
#include <string>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace gm {

namespace {
RoutineScheduler* Sched() {
  return RoutineScheduler::Current();
}
}  // namespace

RoutineScheduler* RoutineScheduler::Current() {
  Engine* e = Engine::Current();
  return e ? &e->Routines() : nullptr;
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrowing is how the exception in flight gets a type to catch. Returning normally
    // afterwards takes the coroutine to its final suspend point, so a failed routine counts as
    // done.
    throw;
  } catch (const std::exception& e) {
    Console::Error(std::string("routine failed: ") + e.what());
  } catch (...) {
    Console::Error("routine failed: unknown exception");
  }
}

namespace {
void MarkWait(Routine::promise_type& p, WaitKind kind) {
  p.wait = kind;
  // Frame and phase let a later pass tell a wait set earlier in this frame from one set during the
  // pass itself.
  p.frame = Time::frameCount();
  p.phase = Sched() ? Sched()->CurrentPhase() : 0;
}
}  // namespace

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
  MarkWait(*this, WaitKind::NextFrame);
  return {};
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitSeconds w) {
  MarkWait(*this, WaitKind::Seconds);
  until = Time::Current().time + w.seconds;
  return {};
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitRealSeconds w) {
  MarkWait(*this, WaitKind::RealSeconds);
  until = Time::Current().realtime + w.seconds;
  return {};
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(EndOfFrame) {
  MarkWait(*this, WaitKind::EndOfFrame);
  return {};
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil&& w) {
  WaitUntilReady(std::move(w.condition));
  return {};
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitWhile&& w) {
  auto c = std::move(w.condition);
  WaitUntilReady([c] { return !c(); });
  return {};
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(Routine&& child) {
  RoutineHandle h;
  // The child shares this routine's owner and runs its first step here, before the parent
  // suspends.
  if (Sched()) h = Sched()->Start(std::move(child), owner);
  auto s = h.State();
  // A stopped child releases its parent just as a finished one does.
  WaitUntilReady([s] { return !s || s->done || s->stopped; });
  return {};
}
void Routine::promise_type::WaitUntilReady(std::function<bool()> c) {
  MarkWait(*this, WaitKind::Condition);
  condition = std::move(c);
}

RoutineScheduler::~RoutineScheduler() {
  Clear();
}

void RoutineScheduler::Clear() {
  // Moved out first, so that destructors of routine locals that call back into the scheduler do
  // not disturb the loop.
  auto entries = std::move(entries_);
  entries_.clear();
  for (auto& e : entries) {
    e.state->stopped = true;
    if (e.handle) e.handle.destroy();
  }
}

RoutineHandle RoutineScheduler::Start(Routine routine, std::shared_ptr<LifeToken> owner) {
  // Takes over the coroutine frame, which the Routine's destructor would otherwise destroy on
  // return.
  Routine::Handle h = routine.Take();
  if (!h) return {};
  static uint64_t nextId = 1;
  auto state = h.promise().state;
  state->id = nextId++;
  h.promise().owner = std::move(owner);
  entries_.push_back(Entry{h, state});
  // Runs at once up to its first wait; it may start or stop others meanwhile, so no reference is kept.
  size_t index = entries_.size() - 1;
  Entry e = entries_[index];
  RunStep(e);
  return RoutineHandle(state);
}

void RoutineScheduler::RunStep(Entry& e) {
  if (e.state->stopped || e.state->done) return;
  // Steps nest when a routine starts another, so this is a depth count; Collect frees nothing
  // until it is back to zero.
  ++running_;
  e.handle.promise().wait = WaitKind::None;
  e.handle.resume();
  --running_;
  if (e.handle.done()) e.state->done = true;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (handle.State()) handle.State()->stopped = true;
}

void RoutineScheduler::StopOwnedBy(const LifeToken* owner) {
  // Only flags the entries, since erasing them here would shift the list under a pass that is
  // walking it. A null owner would match the engine-owned routines.
  for (auto& e : entries_)
    if (e.handle && e.handle.promise().owner.get() == owner) e.state->stopped = true;
}

bool RoutineScheduler::Ready(const Routine::promise_type& p, bool endOfFrame) const {
  const auto& t = Time::Current();
  switch (p.wait) {
    case WaitKind::NextFrame:
      return !endOfFrame && t.frameCount > p.frame;
    case WaitKind::Seconds:
      // The small tolerance keeps rounding in the summed times from delaying a wait by a frame.
      return !endOfFrame && t.time >= p.until - 1e-9;
    case WaitKind::RealSeconds:
      return !endOfFrame && t.realtime >= p.until - 1e-9;
    case WaitKind::Condition:
      return !endOfFrame && p.condition && p.condition();
    case WaitKind::EndOfFrame:
      // A wait set in frame 10 before this pass resumes at the end of frame 10; one set during the
      // pass resumes in frame 11, so a loop on EndOfFrame runs once per frame.
      return endOfFrame && (t.frameCount > p.frame || p.phase < kEndOfFrame);
    case WaitKind::None:
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeFrameRoutines() {
  ResumePass(kRoutines);
}

void RoutineScheduler::ResumeEndOfFrame() {
  ResumePass(kEndOfFrame);
}

void RoutineScheduler::ResumePass(Phase phase) {
  phase_ = phase;
  bool endOfFrame = phase == kEndOfFrame;
  // Routines started during this pass wait for the next one (their first step already ran).
  size_t n = entries_.size();
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    // Copied, because a step that starts routines may reallocate the list and leave a reference
    // dangling.
    Entry e = entries_[i];
    if (!e.handle || e.state->done || e.state->stopped) continue;
    auto& p = e.handle.promise();
    // Stops the routine before it can resume into a destroyed component.
    if (p.owner && !p.owner->alive.load()) {
      e.state->stopped = true;
      continue;
    }
    // A condition wait set during this same pass is checked from the next frame on.
    if (!endOfFrame && p.wait == WaitKind::Condition && p.frame == Time::frameCount() && p.phase == kRoutines)
      continue;
    if (Ready(p, endOfFrame)) RunStep(e);
  }
  Collect();
  // Waits recorded between passes then carry the update phase, which lets an end-of-frame wait
  // finish in the same frame.
  phase_ = kUpdate;
}

void RoutineScheduler::Collect() {
  if (running_) return;
  std::erase_if(entries_, [](Entry& e) {
    if (e.state->done || e.state->stopped) {
      // The final suspend keeps a finished frame allocated, so it has to be destroyed by hand.
      e.handle.destroy();
      return true;
    }
    return false;
  });
}

size_t RoutineScheduler::Count() const {
  size_t n = 0;
  for (auto& e : entries_)
    if (!e.state->done && !e.state->stopped) ++n;
  return n;
}

}  // namespace gm
