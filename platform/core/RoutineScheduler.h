#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Routine.h"

namespace gm {

// Runs the routines of one engine. Routines are resumed in the order they were started.
class RoutineScheduler {
 public:
  enum Phase { kUpdate = 0, kRoutines = 1, kEndOfFrame = 2 };

  ~RoutineScheduler();

  RoutineHandle Start(Routine routine, std::shared_ptr<LifeToken> owner);
  void Stop(const RoutineHandle& handle);
  void StopOwnedBy(const LifeToken* owner);

  // Frame steps, called by the engine.
  void ResumeFrameRoutines();
  void ResumeEndOfFrame();
  void SetPhase(Phase p) { phase_ = p; }
  Phase CurrentPhase() const { return phase_; }
  size_t Count() const;
  void Clear();

  static RoutineScheduler* Current();

 private:
  friend class Engine;
  struct Entry {
    Routine::Handle handle;
    std::shared_ptr<RoutineState> state;
  };
  void RunStep(Entry& e);
  void ResumePass(Phase phase);
  bool Ready(const Routine::promise_type& p, bool endOfFrame) const;
  void Collect();

  std::vector<Entry> entries_;
  Phase phase_ = kUpdate;
  int running_ = 0;
};

}  // namespace gm
