/*
 * Shows quest reports as toasts, one at a time. A report enters through TryShow: Show binds it and
 * starts a timer, Hide begins the fade and starts a second timer, and HandleHidden then takes the
 * next report from the queue. _showing stays true through the fade, so a report that arrives
 * meanwhile is queued. Both timers hold a Ref to the popup, and OnDestroy kills them.
 */
#include "game/screens/FeedbackPopup.h"

#include <cctype>

#include "game/core/Manager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Label.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

gm::Event<const FeedbackPopup::QuestFeedback&> FeedbackPopup::Reports;

namespace {
const bool registered = gm::StaticRegistry::Register([] { FeedbackPopup::Reports.Clear(); });

void Kill(std::shared_ptr<gm::Tween>& t) {
  if (t && t->IsActive()) t->Kill();
  t.reset();
}
}  // namespace

void FeedbackPopup::OnCreate() {
  (void)registered;
  SetActiveImmediate(false);
  if (Manager::GameCount().Value() > 0) {
    SubscribeToEvent();
  } else {
    _waitingForCar = true;
    Manager::OnObjectLoad.Add(this, &FeedbackPopup::FirstCarLoaded);
  }
}

void FeedbackPopup::FirstCarLoaded() {
  // Removed first, so that later loads do not call this again.
  Manager::OnObjectLoad.Remove(this, &FeedbackPopup::FirstCarLoaded);
  _waitingForCar = false;
  SubscribeToEvent();
}

void FeedbackPopup::SubscribeToEvent() {
  // Once, however often it is asked: each report shows one toast.
  if (_subscription) return;
  _subscription = Reports.Subscribe([this](const QuestFeedback& f) { TryShow(f); }, this);
}

void FeedbackPopup::Unsubscribe() {
  Reports.Unsubscribe(_subscription);
  _subscription = 0;
  if (_waitingForCar) Manager::OnObjectLoad.Remove(this, &FeedbackPopup::FirstCarLoaded);
  _waitingForCar = false;
}

void FeedbackPopup::OnDestroy() {
  Unsubscribe();
  Kill(_pendingHide);
  Kill(_pendingNext);
}

void FeedbackPopup::TryShow(const QuestFeedback& feedback) {
  if (_showing)
    _queue.push_back(feedback);
  else
    Show(feedback);
}

void FeedbackPopup::Show(const QuestFeedback& feedback) {
  Kill(_pendingHide);
  _showing = true;
  Bind(feedback);
  SetActive(true);
  gm::Ref<FeedbackPopup> self(this);
  _pendingHide = gm::Tweens::DelayedCall(hideTime, [self] {
    if (FeedbackPopup* p = self.Get()) p->Hide(false);
  });
  _pendingHide->SetTarget(this);
}

void FeedbackPopup::Bind(const QuestFeedback& feedback) {
  if (icon) {
    icon->sceneObject().SetActive(!feedback.iconPath.empty());
    if (!feedback.iconPath.empty()) icon->SetFile(feedback.iconPath);
  }
  std::string title = feedback.title;
  // toupper is undefined for negative values other than EOF, and char may be signed, hence the
  // cast to unsigned char.
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (objective) objective->SetText(title);
  // A failed or completed quest shows its icon in place of the progress text.
  if (progressLabel) progressLabel->SetText(feedback.failed || feedback.completed ? "" : feedback.progress);
  if (okIcon) okIcon->SetActive(feedback.completed);
  if (failIcon) failIcon->SetActive(feedback.failed);
}

void FeedbackPopup::Hide(bool immediate) {
  Kill(_pendingHide);
  SetActive(false, immediate);
  Kill(_pendingNext);
  gm::Ref<FeedbackPopup> self(this);
  // Waits 0.1 longer than duration before the toast counts as free: a duration of 0.3 gives 0.4.
  _pendingNext = gm::Tweens::DelayedCall(duration + 0.1f, [self] {
    if (FeedbackPopup* p = self.Get()) p->HandleHidden();
  });
  _pendingNext->SetTarget(this);
}

void FeedbackPopup::HandleHidden() {
  _showing = false;
  TryShowFromQueue();
}

void FeedbackPopup::TryShowFromQueue() {
  if (_queue.empty()) return;
  // Moved out before pop_front, which destroys the front element.
  QuestFeedback next = std::move(_queue.front());
  _queue.pop_front();
  Show(next);
}

}  // namespace Gearmend
