/*
 * Shows quest reports as toasts, one at a time. TryShow turns a report into a snapshot and shows
 * it, or queues it while _showing is set; after hideTime the toast fades out and HandleHidden
 * takes the next one. Listening starts at once if the game count is above zero, otherwise at the
 * first object load.
 */
#include "game/daily/FeedbackPopup.h"

#include <cctype>

#include "content/UiKit.h"
#include "game/core/Manager.h"
#include "game/daily/BaseEventTracker.h"
#include "game/daily/Quest.h"
#include "platform/ui/Label.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

void FeedbackPopup::OnCreate() {
  SetActive(false, true);
  if (Manager::GameCount().Value() > 0) {
    SubscribeToEvent();
  } else {
    Manager::OnObjectLoad.Remove(this, &FeedbackPopup::FirstCarLoaded);
    Manager::OnObjectLoad.Add(this, &FeedbackPopup::FirstCarLoaded);
  }
}

void FeedbackPopup::OnDestroy() {
  BaseEventTracker::Feedback.Remove(this, &FeedbackPopup::TryShow);
  Manager::OnObjectLoad.Remove(this, &FeedbackPopup::FirstCarLoaded);
}

void FeedbackPopup::FirstCarLoaded() {
  // Unsubscribes itself, so that only the first load triggers it.
  Manager::OnObjectLoad.Remove(this, &FeedbackPopup::FirstCarLoaded);
  SubscribeToEvent();
}

void FeedbackPopup::SubscribeToEvent() {
  BaseEventTracker::Feedback.Remove(this, &FeedbackPopup::TryShow);
  BaseEventTracker::Feedback.Add(this, &FeedbackPopup::TryShow);
}

void FeedbackPopup::TryShow(Quest* quest, bool fail) {
  if (!quest) return;
  // Progress and completion are captured now, so a toast that waited in the queue reports the
  // quest as it was at that step.
  QuestFeedback f{quest, fail, quest->ProgressShort(), quest->IsCompleted()};
  if (_showing)
    _queue.push_back(f);
  else
    Show(f);
}

void FeedbackPopup::Show(const QuestFeedback& f) {
  StopRoutine(_hide);
  // Stays set until the fade-out ends, so reports arriving during the fade are queued too.
  _showing = true;
  Bind(f);
  SetActive(true);
  _hide = StartRoutine(HideAfter(hideTime));
}

void FeedbackPopup::Bind(const QuestFeedback& f) {
  Quest* q = f.quest.Get();
  if (icon && q) icon->SetFile(gm::content::UiKit::IconPath(q->icon));
  if (objective && q) {
    std::string title = q->objectiveToDisplay;
    // toupper is undefined for negative char values, hence the cast to unsigned char.
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    objective->SetText(title);
  }
  // Failure takes precedence: if both flags are set, only the cross shows, without progress text.
  if (progressLabel) progressLabel->SetText(f.failed || f.isCompleted ? "" : f.progress);
  if (okIcon) okIcon->sceneObject().SetActive(f.isCompleted && !f.failed);
  if (failIcon) failIcon->sceneObject().SetActive(f.failed);
}

gm::Routine FeedbackPopup::HideAfter(float seconds) {
  co_await gm::WaitRealSeconds(seconds);
  Hide(false);
}

void FeedbackPopup::Hide(bool immediate) {
  StopRoutine(_hide);
  // The next toast shows once this one has faded out.
  SetActive(false, immediate, [this] { HandleHidden(); });
}

void FeedbackPopup::HandleHidden() {
  _showing = false;
  TryShowFromQueue();
}

void FeedbackPopup::TryShowFromQueue() {
  if (_queue.empty()) return;
  QuestFeedback f = _queue.front();
  _queue.pop_front();
  if (f.quest) Show(f);
}

}  // namespace Gearmend
