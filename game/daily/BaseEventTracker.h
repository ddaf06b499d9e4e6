#pragma once
#include "game/core/BaseObject.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace Gearmend {

class Quest;

// Watches one kind of game event for the quest beside it while that quest is active, and reports progress
// (an amount) or a failed attempt. Subscriptions are made by StartTracking and removed by StopTracking and
// when the component is destroyed.
class BaseEventTracker : public BaseObject {
 public:
  // The quest adds the amounts to its progress.
  gm::Event<int> eventRaised;
  // Every report of every tracker: the quest and whether it was a failure (the toast shows them).
  static gm::Event<Quest*, bool> Feedback;

  // False keeps the quest out of the daily draw.
  virtual bool IsAvaible() { return true; }
  virtual void Inform(int amount);
  virtual void StartTracking();
  virtual void StopTracking();
  // Remembers the quest, scales the thresholds by the quest's multiplier and returns the number its
  // description shows.
  virtual int SetTresholds(Quest* quest, float multiplier);
  bool Tracking() const { return _tracking; }
  Quest* quest() const { return _quest.Get(); }

 protected:
  // An editor-set threshold that the quest's multiplier scales. The first value seen is the base, so a quest
  // drawn again is scaled from the editor's value, not from the last scaled one.
  class ScaledTreshold {
   public:
    void Apply(float& value, float multiplier);

   private:
    float _base = 0;
    bool _taken = false;
  };
  // A ratio as the percentage a description shows, rounded up so that a small one never reads as 0.
  static int Percent(float ratio);

  virtual void SubscribeEvents() = 0;
  virtual void UnsubscribeEvents() = 0;
  void InformFail();
  void OnDestroy() override;

  gm::Ref<Quest> _quest;

 private:
  bool _tracking = false;
};

}  // namespace Gearmend
