#pragma once
#include <deque>
#include <string>

#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"

namespace gm {
class Label;
class SvgImage;
}  // namespace gm

namespace Gearmend {

class Quest;

// The toast that reports each step of a quest's progress, or a failed attempt, during play; reports that
// arrive while one shows wait in a queue. It listens to the trackers from the first game on and stops
// listening when destroyed.
class FeedbackPopup : public AlphaAnim {
 public:
  float hideTime = 2;
  gm::Ref<gm::SvgImage> icon, okIcon, failIcon;
  gm::Ref<gm::Label> objective, progressLabel;

  struct QuestFeedback {
    gm::Ref<Quest> quest;
    bool failed = false;
    std::string progress;
    bool isCompleted = false;
  };

  void TryShow(Quest* quest, bool fail);
  void Show(const QuestFeedback& feedback);
  void Bind(const QuestFeedback& feedback);
  void Hide(bool immediate);
  void HandleHidden();
  void TryShowFromQueue();
  void SubscribeToEvent();
  bool showing() const { return _showing; }
  size_t queued() const { return _queue.size(); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void FirstCarLoaded();
  gm::Routine HideAfter(float seconds);

  bool _showing = false;
  std::deque<QuestFeedback> _queue;
  gm::RoutineHandle _hide;
};

}  // namespace Gearmend
