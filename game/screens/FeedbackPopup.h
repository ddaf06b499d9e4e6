#pragma once
#include <deque>
#include <memory>
#include <string>

#include "game/screens/AlphaAnim.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace gm {
class Label;
class SvgImage;
class Tween;
}  // namespace gm

namespace Gearmend {

// The toast that reports each step of a daily quest's progress, or a failed attempt, during play. Reports
// that come while one shows wait in a queue. It listens to the quest reports once (from its creation after
// a first game, else from the first car loaded) and stops listening when destroyed.
class FeedbackPopup : public AlphaAnim {
 public:
  // One report, as the quest stood when it was made.
  struct QuestFeedback {
    std::string title;
    std::string iconPath;  // an SVG file, or empty
    std::string progress;  // the short progress text
    bool failed = false;
    bool completed = false;
  };
  // Raised by the quests' trackers with each report.
  static gm::Event<const QuestFeedback&> Reports;

  // Set in the scene.
  float hideTime = 2;
  gm::Ref<gm::SvgImage> icon;
  gm::Ref<gm::SceneObject> okIcon, failIcon;
  gm::Ref<gm::Label> objective, progressLabel;

  void TryShow(const QuestFeedback& feedback);
  void Show(const QuestFeedback& feedback);
  void Bind(const QuestFeedback& feedback);
  void Hide(bool immediate);
  void HandleHidden();
  void TryShowFromQueue();
  void SubscribeToEvent();

  bool showing() const { return _showing; }
  size_t queued() const { return _queue.size(); }
  bool subscribed() const { return _subscription != 0; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void FirstCarLoaded();
  void Unsubscribe();

  bool _showing = false;
  std::deque<QuestFeedback> _queue;
  uint64_t _subscription = 0;
  bool _waitingForCar = false;
  std::shared_ptr<gm::Tween> _pendingHide, _pendingNext;
};

}  // namespace Gearmend
